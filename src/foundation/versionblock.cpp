#include "foundation/versionblock.h"

namespace {

constexpr int HeaderSize = 6;
constexpr int FixedInfoSize = 52;
constexpr quint32 FixedInfoSignature = 0xFEEF04BD;

int align32(int offset)
{
    return (offset + 3) & ~3;
}

class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    quint16 u16(int at) const
    {
        return quint16(quint8(m_data[at]) | (quint8(m_data[at + 1]) << 8));
    }
    quint32 u32(int at) const { return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); }
    int size() const { return m_data.size(); }

    // UTF-16 text from `at` up to a NUL or `end`; `next` gets the offset after
    // the NUL. False when no NUL comes before `end`.
    bool text(int at, int end, QString* out, int* next) const
    {
        QString result;
        for (int p = at; p + 2 <= end; p += 2) {
            const quint16 c = u16(p);
            if (c == 0) {
                *out = result;
                *next = p + 2;
                return true;
            }
            result.append(QChar(c));
        }
        return false;
    }

private:
    const QByteArray& m_data;
};

struct Node {
    int start = 0;
    int end = 0; // one past the node's last byte
    quint16 valueLength = 0;
    quint16 type = 0;
    QString key;
    int valueStart = 0;
    int valueBytes = 0;
    int childrenStart = 0;
};

// Reads the node header at `at`, which must lie within `limit`.
bool readNode(const Reader& r, int at, int limit, Node& node)
{
    if (at + HeaderSize > limit)
        return false;
    const quint16 length = r.u16(at);
    if (length < HeaderSize || at + length > limit)
        return false;
    node.start = at;
    node.end = at + length;
    node.valueLength = r.u16(at + 2);
    node.type = r.u16(at + 4);
    if (node.type > 1)
        return false;
    int afterKey = 0;
    if (!r.text(at + HeaderSize, node.end, &node.key, &afterKey))
        return false;
    node.valueStart = align32(afterKey);
    // Text values count UTF-16 units, binary values count bytes.
    node.valueBytes = node.type == 1 ? node.valueLength * 2 : node.valueLength;
    if (node.valueBytes > 0 && node.valueStart + node.valueBytes > node.end)
        return false;
    node.childrenStart = qMin(align32(node.valueStart + node.valueBytes), node.end);
    return true;
}

// Calls fn for every child of `parent`; false as soon as a child is malformed
// or fn refuses it.
template <typename Fn>
bool forEachChild(const Reader& r, const Node& parent, Fn fn)
{
    int at = parent.childrenStart;
    while (at < parent.end) {
        // Padding after the last child may be counted in the parent.
        if (parent.end - at < HeaderSize)
            return true;
        Node child;
        if (!readNode(r, at, parent.end, child) || !fn(child))
            return false;
        at = align32(child.end);
    }
    return true;
}

bool readStringTable(const Reader& r, const Node& node, VersionStringTable& table)
{
    table.Key = node.key;
    return forEachChild(r, node, [&](const Node& entry) {
        VersionString s;
        s.Key = entry.key;
        if (entry.valueBytes > 0) {
            int next = 0;
            // The value normally ends in a NUL; without one it fills its room.
            if (!r.text(entry.valueStart, entry.valueStart + entry.valueBytes, &s.Value, &next)) {
                s.Value.clear();
                for (int p = entry.valueStart; p + 2 <= entry.valueStart + entry.valueBytes; p += 2)
                    s.Value.append(QChar(r.u16(p)));
            }
        }
        table.Strings.append(s);
        return true;
    });
}

bool readFixedPart(const Reader& r, const Node& root, FixedVersionInfo& fixed)
{
    if (root.valueBytes < FixedInfoSize)
        return false;
    const int v = root.valueStart;
    if (r.u32(v) != FixedInfoSignature)
        return false;
    fixed.FileVersion[0] = r.u16(v + 10);
    fixed.FileVersion[1] = r.u16(v + 8);
    fixed.FileVersion[2] = r.u16(v + 14);
    fixed.FileVersion[3] = r.u16(v + 12);
    fixed.ProductVersion[0] = r.u16(v + 18);
    fixed.ProductVersion[1] = r.u16(v + 16);
    fixed.ProductVersion[2] = r.u16(v + 22);
    fixed.ProductVersion[3] = r.u16(v + 20);
    fixed.FileFlags = r.u32(v + 28);
    fixed.FileOS = r.u32(v + 32);
    fixed.FileType = r.u32(v + 36);
    return true;
}

} // namespace

bool ParseVersionBlock(const QByteArray& data, VersionBlock& block)
{
    block = VersionBlock();
    const Reader r(data);
    Node root;
    if (!readNode(r, 0, r.size(), root) || root.key != QLatin1String("VS_VERSION_INFO"))
        return false;
    VersionBlock parsed;
    if (!readFixedPart(r, root, parsed.Fixed))
        return false;
    const bool ok = forEachChild(r, root, [&](const Node& child) {
        if (child.key != QLatin1String("StringFileInfo"))
            return true; // VarFileInfo and anything newer carry nothing we read
        return forEachChild(r, child, [&](const Node& tableNode) {
            VersionStringTable table;
            if (!readStringTable(r, tableNode, table))
                return false;
            parsed.VersionStringTables.append(table);
            return true;
        });
    });
    if (!ok)
        return false;
    block = parsed;
    return true;
}
