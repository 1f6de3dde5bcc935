/*
 * Tests the reader of the version block, a resource in the VS_VERSIONINFO layout, against the
 * block embedded at build time and against blocks assembled here. Node and write build the tree:
 * each node is a header of total length, value length and type, a zero-terminated UTF-16 key
 * padded to four bytes, its value, then its children, each aligned to four bytes. block wraps
 * string tables into a root with a StringFileInfo and a VarFileInfo child and a fixed part from
 * fixedInfo. SetVersionBlockForTest replaces the block and ClearVersionBlockForTest, also run in
 * TearDown, brings back the embedded one. Any malformed block must read as though there were none.
 */
#include "foundation/versioninfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>
#include <gtest/gtest.h>

namespace {

// A node of a version block, written in the VS_VERSIONINFO layout so that the
// tests can also build blocks the program's generator never writes.
struct Node {
    QString key;
    // 1 marks a text value and 0 a binary one, which changes how the value length is counted in
    // write.
    quint16 type = 1;
    QByteArray value;
    int valueLength = -1; // -1: derived from value
    // Written after the value, in order, each aligned to four bytes from the start of the output.
    QVector<Node> children;
};

// Writes the low 16 bits, little-endian; higher bits of v are dropped.
void put16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// Alignment is counted from the start of out, which is the start of the root block, as the
// layout's offsets are.
void pad32(QByteArray& out)
{
    while (out.size() % 4)
        out.append('\0');
}

// UTF-16 little-endian with a terminating zero unit, so "x" becomes the four bytes 'x', 0, 0, 0.
QByteArray utf16z(const QString& text)
{
    QByteArray out;
    for (QChar c : text)
        put16(out, c.unicode());
    put16(out, 0);
    return out;
}

// The length word is written as zero first and patched once the node and all its children are out.
void write(const Node& node, QByteArray& out)
{
    const int start = out.size();
    put16(out, 0);
    // Text lengths count 16-bit units and binary ones bytes: utf16z("x") is 4 bytes, so its text
    // length is 2; a set valueLength overrides both, as the broken child claiming 400 does.
    const int valueLength = node.valueLength >= 0
                                ? node.valueLength
                                : (node.type == 1 ? node.value.size() / 2 : node.value.size());
    put16(out, quint32(valueLength));
    put16(out, node.type);
    out.append(utf16z(node.key));
    pad32(out);
    out.append(node.value);
    for (const Node& child : node.children) {
        pad32(out);
        write(child, out);
    }
    // The length ends at the node's last byte; padding comes only before each child, never after
    // the last one.
    const int length = out.size() - start;
    out[start] = char(length & 0xFF);
    out[start + 1] = char(length >> 8);
}

QByteArray fixedInfo(quint16 major, quint16 minor, quint16 release, quint16 build,
                     quint32 signature = 0xFEEF04BD)
{
    QByteArray v;
    auto put32 = [&](quint32 x) {
        put16(v, x & 0xFFFF);
        put16(v, x >> 16);
    };
    // The default signature is the one the layout test checks; a caller can pass another to make
    // the block invalid.
    put32(signature);
    put32(0x00010000);
    put32((quint32(major) << 16) | minor);
    put32((quint32(release) << 16) | build);
    put32((quint32(major) << 16) | minor);
    put32((quint32(release) << 16) | build);
    for (int i = 0; i < 7; ++i)
        put32(i == 0 ? 0x3F : (i == 3 ? 1 : 0));
    return v;
}

Node text(const QString& key, const QString& value)
{
    // The value length is left to write, so it includes the terminating zero unit.
    return Node{key, 1, utf16z(value), -1, {}};
}

Node table(const QString& key, const QVector<Node>& strings)
{
    // A string table carries no value of its own, only its string children.
    return Node{key, 1, {}, 0, strings};
}

QByteArray block(const QVector<Node>& tables, const QByteArray& fixed = fixedInfo(1, 0, 6, 114))
{
    Node strings{"StringFileInfo", 1, {}, 0, tables};
    QByteArray translation;
    put16(translation, 0x0409);
    put16(translation, 0x04B0);
    // The translation value is binary, so its length counts its four bytes.
    Node vars{"VarFileInfo", 1, {}, 0, {Node{"Translation", 0, translation, -1, {}}}};
    Node root{"VS_VERSION_INFO", 0, fixed, -1, {strings, vars}};
    QByteArray out;
    write(root, out);
    return out;
}

// The three blanks of LegalTrademarks check that a blank value reads as empty text.
QByteArray sampleBlock()
{
    return block({table("040904B0", {text("CompanyName", "Bench Works"),
                                     text("FileDescription", "Bench supply tool"),
                                     text("LegalCopyright", "(C) 2026"),
                                     text("LegalTrademarks", "   ")})});
}

class VersionInfoTest : public ::testing::Test {
protected:
    void TearDown() override { ClearVersionBlockForTest(); }
};

TEST_F(VersionInfoTest, EmbeddedBlockCarriesTheBuildsValues)
{
    // Makes sure the embedded block is in force whatever an earlier test set.
    ClearVersionBlockForTest();
    EXPECT_EQ(FileVersionText(), QStringLiteral(EXPECTED_FILE_VERSION));
    EXPECT_EQ(CompanyNameText(), QStringLiteral(EXPECTED_COMPANY_NAME));
    EXPECT_EQ(FileDescriptionText(), QStringLiteral(EXPECTED_FILE_DESCRIPTION));
    EXPECT_EQ(CopyrightText(), QStringLiteral(EXPECTED_LEGAL_COPYRIGHT));
    EXPECT_EQ(TrademarksText(), QStringLiteral(EXPECTED_LEGAL_TRADEMARKS));
}

// Checks the generated block against the published layout itself, not only
// through the program's own reader.
TEST_F(VersionInfoTest, EmbeddedBlockFollowsTheVersionInfoLayout)
{
    ClearVersionBlockForTest();
    // The resource is registered by the first reader call, so the file can only be opened after
    // it.
    FileVersionText(); // registers the resources
    QFile file(QStringLiteral(":/RT_VERSION/1"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // Reads a little-endian 16-bit word at a byte offset of the block.
    auto u16 = [&](int at) { return quint16(quint8(data[at]) | (quint8(data[at + 1]) << 8)); };
    // 92 is where the first child starts: 6 header bytes, 32 key bytes (15 characters and a zero
    // unit) ending at 38, padding to 40, and the 52-byte fixed part.
    ASSERT_GE(data.size(), 92);
    EXPECT_EQ(u16(0), data.size());  // wLength covers the whole block
    EXPECT_EQ(u16(2), 52);           // VS_FIXEDFILEINFO
    EXPECT_EQ(u16(4), 0);            // binary value
    EXPECT_EQ(data.mid(6, 32), utf16z("VS_VERSION_INFO"));
    EXPECT_EQ(u16(40) | (quint32(u16(42)) << 16), 0xFEEF04BDu);
    const QStringList version = QStringLiteral(EXPECTED_FILE_VERSION).split('.');
    // dwFileVersionMS lies at 48 with minor in its low word and major at 50; dwFileVersionLS at 52
    // holds build low and release at 54.
    EXPECT_EQ(u16(50), version[0].toUInt()); // dwFileVersionMS high word: major
    EXPECT_EQ(u16(48), version[1].toUInt());
    EXPECT_EQ(u16(54), version[2].toUInt());
    EXPECT_EQ(u16(52), version[3].toUInt());
    // The child's 6 header bytes come first; its key is 14 characters and a zero unit, 30 bytes.
    EXPECT_EQ(data.mid(92 + 6, 30), utf16z("StringFileInfo"));
}

TEST_F(VersionInfoTest, TestBlockGivesItsValuesAndBlankOrMissingKeysGiveEmptyText)
{
    SetVersionBlockForTest(sampleBlock());
    EXPECT_EQ(FileVersionText(), QStringLiteral("1.0.6.114"));
    EXPECT_EQ(CompanyNameText(), QStringLiteral("Bench Works"));
    EXPECT_EQ(FileDescriptionText(), QStringLiteral("Bench supply tool"));
    EXPECT_EQ(CopyrightText(), QStringLiteral("(C) 2026"));
    // A blank value gives empty text, the same as a missing key; "N/A" is kept for a block that
    // cannot be read.
    EXPECT_EQ(TrademarksText(), QString()); // blank, not "N/A"

    SetVersionBlockForTest(block({table("040904B0", {text("CompanyName", "Bench Works")})}));
    EXPECT_EQ(TrademarksText(), QString());
    EXPECT_EQ(CompanyNameText(), QStringLiteral("Bench Works"));
}

TEST_F(VersionInfoTest, LaterEntriesReplaceEarlierOnesUnlessBlank)
{
    // Two string tables whose keys repeat: entries read later replace earlier ones, except a later
    // value made only of blanks.
    SetVersionBlockForTest(block({
        table("040904B0", {text("CompanyName", "First"), text("LegalCopyright", " kept ")}),
        table("040704B0", {text("CompanyName", "Second"), text("LegalCopyright", "\t \r\n")}),
    }));
    EXPECT_EQ(CompanyNameText(), QStringLiteral("Second"));
    // A blank later entry is not stored, and values are kept untrimmed.
    EXPECT_EQ(CopyrightText(), QStringLiteral(" kept "));
}

TEST_F(VersionInfoTest, TextsAreCutAt255Bytes)
{
    const QString longText(300, QLatin1Char('x'));
    SetVersionBlockForTest(block({table("040904B0", {text("CompanyName", longText)})}));
    // Each 'x' is one byte, so the 255-byte cut leaves 255 characters.
    EXPECT_EQ(CompanyNameText(), QString(255, QLatin1Char('x')));
}

struct BrokenCase {
    const char* name;
    QByteArray data;
};

void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the data by value, so each broken case changes its own copy of the good block.
QByteArray withByte(QByteArray data, int at, char value)
{
    data[at] = value;
    return data;
}

QVector<BrokenCase> brokenBlocks()
{
    const QByteArray good = sampleBlock();
    // A root whose value is empty, so it has no fixed part and no children.
    Node noFixed{"VS_VERSION_INFO", 0, {}, -1, {}};
    QByteArray noFixedBlock;
    write(noFixed, noFixedBlock);
    Node wrongKey{"VS_VERSION_INFX", 0, fixedInfo(1, 2, 3, 4), -1, {}};
    QByteArray wrongKeyBlock;
    write(wrongKey, wrongKeyBlock);
    // Each case breaks the block in one way: a root length patched to 0x7F in its high byte, far
    // past the data, or to 2, below the 6-byte header; a key cut before its zero unit; a child
    // whose value length runs past its parent.
    return {
        {"no block", QByteArray()},
        {"shorter than a header", good.left(4)},
        {"cut short", good.left(good.size() / 2)},
        {"root length beyond the data", withByte(good, 1, char(0x7F))},
        {"root length below a header", withByte(withByte(good, 0, 2), 1, 0)},
        {"wrong signature", block({}, fixedInfo(1, 0, 0, 1, 0xFEEF04BC))},
        {"no fixed part", noFixedBlock},
        {"wrong root key", wrongKeyBlock},
        {"key without end", QByteArray("\x0C\x00\x00\x00\x00\x00V\x00S\x00_\x00", 12)},
        {"child longer than its parent",
         block({Node{"040904B0", 1, {}, 0, {Node{"CompanyName", 1, utf16z("x"), 400, {}}}}})},
        {"not a version block at all", QByteArray(512, 'Z')},
    };
}

class BrokenBlockTest : public VersionInfoTest,
                        public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenBlockTest, ReadsAsNoBlock)
{
    SetVersionBlockForTest(GetParam().data);
    // An unreadable block yields "Not available" for the version and "N/A" for each text.
    EXPECT_EQ(FileVersionText(), QStringLiteral("Not available"));
    EXPECT_EQ(CompanyNameText(), QStringLiteral("N/A"));
    EXPECT_EQ(FileDescriptionText(), QStringLiteral("N/A"));
    EXPECT_EQ(CopyrightText(), QStringLiteral("N/A"));
    EXPECT_EQ(TrademarksText(), QStringLiteral("N/A"));
}

INSTANTIATE_TEST_SUITE_P(VersionBlock, BrokenBlockTest, ::testing::ValuesIn(brokenBlocks()));

// The reader loads the block once per SetVersionBlockForTest however many texts are asked for,
// whether the load succeeds or, for the empty block, fails.
TEST_F(VersionInfoTest, BlockIsReadOnceWhateverTheOutcome)
{
    for (const QByteArray& data : {sampleBlock(), QByteArray()}) {
        SetVersionBlockForTest(data);
        const int before = VersionBlockLoadCount();
        FileVersionText();
        CompanyNameText();
        FileVersionText();
        TrademarksText();
        EXPECT_EQ(VersionBlockLoadCount(), before + 1);
    }
}

TEST(BuildTexts, BuildDateFromTheCompilersDateAndTime)
{
    // The date is in the compiler's form with the day padded by a blank, as "Jan  5 2025", and is
    // written with the month as a number.
    EXPECT_EQ(FormatBuildDate("Jan  5 2025", "21:12:43"), QStringLiteral("2025-01-05 at 21:12:43"));
    EXPECT_EQ(FormatBuildDate("Dec 16 2026", "09:30:00"), QStringLiteral("2026-12-16 at 09:30:00"));
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d at \\d\\d:\\d\\d:\\d\\d$")
                    .match(BuildDateText())
                    .hasMatch())
        << BuildDateText().toStdString();
}

TEST(BuildTexts, TargetAndFlags)
{
    EXPECT_TRUE(TargetPlatformText().endsWith(QStringLiteral(" - Linux")));
    EXPECT_EQ(WidgetSetName(), QStringLiteral("qt5"));
    // " 64b" appears in the flags exactly when pointers are eight bytes wide.
    EXPECT_EQ(BuildFlagsText().contains(QStringLiteral(" 64b")), sizeof(void*) == 8);
#if defined(__aarch64__)
    EXPECT_EQ(BuildFlagsText(), QStringLiteral(" 64b VFP"));
#endif
}

} // namespace
