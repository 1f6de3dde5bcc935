#pragma once
// A text kept to at most N bytes of UTF-8: a longer value is cut to its first
// N bytes when stored, even when that splits a character.

#include <QByteArray>
#include <QString>

template <int N>
class BoundedText {
public:
    BoundedText() = default;
    BoundedText(const QByteArray& bytes) { assign(bytes); }
    BoundedText(const QString& text) { assign(text.toUtf8()); }

    BoundedText& operator=(const QByteArray& bytes)
    {
        assign(bytes);
        return *this;
    }
    BoundedText& operator=(const QString& text)
    {
        assign(text.toUtf8());
        return *this;
    }

    const QByteArray& bytes() const { return m_bytes; }
    QString text() const { return QString::fromUtf8(m_bytes); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    static constexpr int capacity() { return N; }

private:
    void assign(const QByteArray& bytes) { m_bytes = bytes.left(N); }
    QByteArray m_bytes;
};
