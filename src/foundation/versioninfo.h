#pragma once
// The program's own version block (embedded by the build in the VS_VERSIONINFO
// layout) and the texts fixed when the program was built.

#include <QByteArray>
#include <QString>

QString FileVersionText();     // "1.0.0.1", or "Not available"
QString CompanyNameText();     // "N/A" without a version block
QString FileDescriptionText();
QString CopyrightText();
QString TrademarksText();
QString BuildDateText();       // "2026-12-16 at 09:30:00"
QString CompilerVersionText();
QString LclVersionText();
QString TargetPlatformText();  // "x86_64 - Linux"
QString WidgetSetName();       // "qt5"
QString BuildFlagsText();

// Test hook: parse this block instead of the embedded one; the next request
// parses it afresh. An empty block means "no version block".
void SetVersionBlockForTest(const QByteArray& block);
// How often a version block has been read (to show it is read once).
int VersionBlockLoadCount();
