#pragma once
// The program's own version block (embedded by the build in the VS_VERSIONINFO
// layout) and the texts fixed when the program was built. The block is read
// once, on the first request; every text is at most 255 bytes long.

#include <QByteArray>
#include <QString>

QString FileVersionText();     // "1.0.0.1", or "Not available"
QString CompanyNameText();     // "N/A" without a version block
QString FileDescriptionText();
QString CopyrightText();
QString TrademarksText();
QString BuildDateText();       // "2026-12-16 at 09:30:00"
QString CompilerVersionText(); // "GCC 12.2.0"
QString LclVersionText();      // "Qt 5.15.8"
QString TargetPlatformText();  // "x86_64 - Linux"
QString WidgetSetName();       // "qt5"
QString BuildFlagsText();      // " 64b" on 64-bit targets, " VFP" on ARM with VFP:
                               // " 64b VFP" on aarch64

// The build date text from the compiler's __DATE__ ("Jan  5 2025") and
// __TIME__ ("21:12:43"): "2025-01-05 at 21:12:43".
QString FormatBuildDate(const QString& compilerDate, const QString& compilerTime);

// Test hooks: parse this block instead of the embedded one (an empty block
// means "no version block"), or go back to the embedded one. Either way the
// next request reads the block afresh.
void SetVersionBlockForTest(const QByteArray& block);
void ClearVersionBlockForTest();
// How often a version block has been read (to show it is read once).
int VersionBlockLoadCount();
