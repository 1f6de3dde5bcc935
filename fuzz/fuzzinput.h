#pragma once
// What the fuzz targets share: a reader that takes typed values from the
// input bytes, and a check that ends the run loudly, so that libFuzzer keeps
// the input as a crash and the replay test fails on it.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#define FUZZ_CHECK(cond)                                                                          \
    do {                                                                                          \
        if (!(cond))                                                                              \
            fuzzinput::Fail(#cond, __FILE__, __LINE__, QString());                                \
    } while (0)

// The same, with a text that shows what was compared.
#define FUZZ_CHECK_MSG(cond, detail)                                                              \
    do {                                                                                          \
        if (!(cond))                                                                              \
            fuzzinput::Fail(#cond, __FILE__, __LINE__, (detail));                                 \
    } while (0)

namespace fuzzinput {

[[noreturn]] inline void Fail(const char* what, const char* file, int line, const QString& detail)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::abort();
}

// Takes values from the front of the input; what is used up reads as zeros,
// so every input, however short, gives a full set of values.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t left() const { return m_size - m_pos; }

    std::uint8_t Byte()
    {
        return m_pos < m_size ? m_data[m_pos++] : 0;
    }

    bool Bool() { return (Byte() & 1) != 0; }

    // Any bit pattern of the type.
    template <class T>
    T Raw()
    {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes)
            b = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // A double of any bit pattern, not-a-number and the infinities included.
    double Double() { return Raw<double>(); }
    // A finite double: the bit pattern, or 0 where it is none.
    double FiniteDouble()
    {
        const double v = Double();
        return v - v == 0 ? v : 0;
    }

    // Bytes behind a length byte, at most maxLength of them.
    QByteArray Bytes(std::size_t maxLength)
    {
        std::size_t n = Byte();
        if (n > maxLength)
            n = maxLength;
        if (n > left())
            n = left();
        const QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), int(n));
        m_pos += n;
        return out;
    }
    QString Text(std::size_t maxLength) { return QString::fromUtf8(Bytes(maxLength)); }

    // Everything not taken yet.
    QByteArray Rest()
    {
        const QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), int(left()));
        m_pos = m_size;
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// A key line of an INI text: the section it stands in and its key, as the
// raw text shows them.
struct IniPlace {
    QString section;
    QString key;
};

// The key lines of an INI text, at most limit of them, found by the file's
// simplest rules (a byte-order mark at the start is none, "[name]" begins a
// section, a key is what stands before the first "="): the places whose
// values a target reads before and after a change, through the reader.
inline std::vector<IniPlace> IniPlaces(QByteArray content, std::size_t limit)
{
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    std::vector<IniPlace> places;
    QString section;
    for (const QByteArray& raw : content.split('\n')) {
        if (places.size() >= limit)
            break;
        const QByteArray t = raw.trimmed();
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            section = QString::fromUtf8(t.mid(1, t.size() - 2)).trimmed();
            continue;
        }
        const int eq = raw.indexOf('=');
        if (eq > 0)
            places.push_back({section, QString::fromUtf8(raw.left(eq).trimmed())});
    }
    return places;
}

// A folder of the run for the files a target writes, in memory where there is
// such a place: every save there is synced.
inline QString WorkFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        dir = std::make_unique<QTemporaryDir>(
            (shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath())
            + QStringLiteral("/ampdesk-fuzz-XXXXXX"));
    }
    return dir->path();
}

} // namespace fuzzinput
