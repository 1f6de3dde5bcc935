// Writes the program's version block in the VS_VERSIONINFO layout, so that the
// program can read its own file version and texts back from an embedded
// resource. Runs on the build machine; needs nothing but the C++ library.
//
// Usage: mkversionblock <input> <output>
// The input is UTF-8 text: the first line holds the file version as four
// numbers "major.minor.release.build", every further line "Key=Value" for the
// string table, in the order given.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One entry of the block: a header, a key, a value and nested entries, which write lays out
// recursively in that order.
struct Node {
    std::u16string key;
    std::uint16_t type = 0;        // 0 binary value, 1 text value
    std::uint16_t valueLength = 0; // bytes for binary values, UTF-16 units for text
    Bytes value;
    std::vector<Node> children;
};

// Little-endian, low byte first: 0x1234 gives 0x34 then 0x12. Bits above 16 are dropped.
void put16(Bytes& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

// The low half goes first, so 0x00010000 gives the bytes 00 00 01 00.
void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Every node, key end and value starts on a 32-bit boundary of the block.
void pad32(Bytes& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// Two bytes per unit plus a terminating zero unit, so "ab" becomes six bytes.
Bytes utf16Bytes(const std::u16string& text)
{
    Bytes out;
    for (char16_t c : text)
        put16(out, c);
    put16(out, 0);
    return out;
}

// Offsets are measured from the start of the whole block, so alignment holds only because the root
// starts at offset 0 and each child is padded before it starts. On failure `out` keeps partly
// written bytes and the caller must discard it.
bool write(const Node& node, Bytes& out)
{
    const std::size_t start = out.size();
    put16(out, 0); // length, patched below
    put16(out, node.valueLength);
    put16(out, node.type);
    const Bytes key = utf16Bytes(node.key);
    out.insert(out.end(), key.begin(), key.end());
    // The key ends off the boundary in general: "VS_VERSION_INFO" is 16 units or 32 bytes, after
    // the 6-byte header that is 38, padded to 40 where the value starts.
    pad32(out);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const Node& child : node.children) {
        pad32(out);
        if (!write(child, out))
            return false;
    }
    // The length covers the node and all its children but none of the padding that a following
    // sibling adds; it must fit the 16-bit field written at start.
    const std::size_t length = out.size() - start;
    if (length > 0xFFFF)
        return false;
    out[start] = std::uint8_t(length & 0xFF);
    out[start + 1] = std::uint8_t(length >> 8);
    return true;
}

// Accepts sequences of one to four bytes, rejects a bad lead or continuation byte, a surrogate or
// anything above 0x10FFFF; on failure `out` holds a partial result. U+1F600 becomes 0xF600 after
// the subtraction, giving the pair 0xD83D, 0xDE00.
bool decodeUtf8(const std::string& in, std::u16string& out)
{
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        const unsigned char b = static_cast<unsigned char>(in[i]);
        std::uint32_t cp = 0;
        int extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // The sequence needs `extra` bytes after i, so i + extra must still lie inside the string.
        if (i + extra >= in.size() && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(in[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        i += 1 + extra;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return true;
}

// Exactly four dot-separated parts of 1 to 5 digits, each at most 65535; an empty part as in
// "1..2.3", a fifth part or any other character fails. Five digits cannot overflow v before the
// range check.
bool parseVersion(const std::string& text, std::uint32_t parts[4])
{
    std::istringstream in(text);
    std::string item;
    int n = 0;
    while (std::getline(in, item, '.')) {
        if (n == 4 || item.empty() || item.size() > 5)
            return false;
        std::uint32_t v = 0;
        for (char c : item) {
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + std::uint32_t(c - '0');
        }
        if (v > 0xFFFF)
            return false;
        parts[n++] = v;
    }
    return n == 4;
}

std::u16string ascii(const char* text)
{
    std::u16string out;
    while (*text)
        out.push_back(char16_t(*text++));
    return out;
}

Node fixedPart(const std::uint32_t v[4])
{
    Node root;
    root.key = ascii("VS_VERSION_INFO");
    root.type = 0;
    const std::uint32_t ms = (v[0] << 16) | v[1];
    const std::uint32_t ls = (v[2] << 16) | v[3];
    put32(root.value, 0xFEEF04BD); // signature
    put32(root.value, 0x00010000); // structure version 1.0
    put32(root.value, ms);         // file version
    put32(root.value, ls);
    put32(root.value, ms); // product version
    put32(root.value, ls);
    put32(root.value, 0x3F); // flags mask
    put32(root.value, 0);    // flags
    put32(root.value, 0);    // operating system: unknown
    put32(root.value, 1);    // file type: application
    put32(root.value, 0);    // subtype
    put32(root.value, 0);    // date
    put32(root.value, 0);
    // Binary lengths count bytes: thirteen 32-bit words make 52.
    root.valueLength = std::uint16_t(root.value.size());
    return root;
}

Node textNode(const std::u16string& key, const std::u16string& value)
{
    Node node;
    node.key = key;
    node.type = 1;
    node.value = utf16Bytes(value);
    // Text lengths count UTF-16 units including the terminator: "1.0" gives 4 while the value
    // holds 8 bytes.
    node.valueLength = std::uint16_t(value.size() + 1);
    return node;
}

// Returns the process exit status, so main can return it directly.
int fail(const std::string& message)
{
    std::cerr << "mkversionblock: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: mkversionblock <input> <output>");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return fail(std::string("cannot read ") + argv[1]);

    std::string line;
    std::uint32_t version[4] = {0, 0, 0, 0};
    if (!std::getline(in, line) || !parseVersion(line, version))
        return fail("the first line must be a version of four numbers up to 65535");

    Node table;
    table.key = ascii("040904B0"); // US English, Unicode
    table.type = 1;
    // A trailing CR is dropped so CRLF files work, blank lines are skipped, and the first '='
    // splits, so a value may itself contain '='.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::size_t eq = line.find('=');
        std::u16string key;
        std::u16string value;
        if (eq == 0 || eq == std::string::npos)
            return fail("expected Key=Value: " + line);
        if (!decodeUtf8(line.substr(0, eq), key) || !decodeUtf8(line.substr(eq + 1), value))
            return fail("not UTF-8: " + line);
        // The value's length plus its terminator must fit the 16-bit valueLength.
        if (value.size() >= 0xFFFF)
            return fail("value too long: " + line.substr(0, eq));
        table.children.push_back(textNode(key, value));
    }

    Node strings;
    strings.key = ascii("StringFileInfo");
    strings.type = 1;
    strings.children.push_back(table);

    Node translation;
    translation.key = ascii("Translation");
    // The same language and code page pair as the string table's key.
    put16(translation.value, 0x0409);
    put16(translation.value, 0x04B0);
    translation.valueLength = std::uint16_t(translation.value.size());
    Node vars;
    vars.key = ascii("VarFileInfo");
    vars.type = 1;
    vars.children.push_back(translation);

    Node root = fixedPart(version);
    root.children.push_back(strings);
    root.children.push_back(vars);

    Bytes block;
    if (!write(root, block))
        return fail("the version block exceeds 64 KiB");

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    out.close();
    // Errors from write and close both show in the stream's state, checked once here.
    if (!out)
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
