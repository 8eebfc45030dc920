// The parser of stored descriptions: text to objects, properties and values, nothing created yet.
#include "description.h"

#include "vorn/forms/reader.h"

namespace vorn::forms::description {

namespace {

// A recursive descent parser over one string, with pos_ as its only reading position. Each method
// skips the space before what it reads, so callers need not. The parser builds plain data and
// checks form only; whether classes, properties and handlers exist is left to the loader.
class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    Object parseRoot() {
        Object root = parseObject();
        skipSpace();
        if (pos_ < s_.size()) fail(QStringLiteral("text after the last end"));
        return root;
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        // line_ is the line that skipSpace() has reached, so a missing token is reported where the
        // next text stands, which may be further down.
        throw EReadError(QStringLiteral("Error reading the description, line %1: %2").arg(line_).arg(what));
    }

    void skipSpace() {
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_];
            if (c == QLatin1Char('\n')) ++line_;
            if (c.isSpace())
                ++pos_;
            else if (c == QLatin1Char('/') && pos_ + 1 < s_.size() && s_[pos_ + 1] == QLatin1Char('/')) {
                // Stops at the line break without taking it, so that the outer loop counts the
                // line.
                while (pos_ < s_.size() && s_[pos_] != QLatin1Char('\n'))
                    ++pos_;
            } else
                break;
        }
    }

    // Moves past space but leaves the character itself unread. It is false at the end of the text,
    // so loops that wait for a closing bracket rely on the reads inside them to fail there.
    bool peek(QChar c) {
        skipSpace();
        return pos_ < s_.size() && s_[pos_] == c;
    }

    void expect(QChar c) {
        if (!peek(c)) fail(QStringLiteral("'%1' expected").arg(c));
        ++pos_;
    }

    static bool identChar(QChar c) {
        // The dot is part of a name, so Font.Color is read as one identifier.
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
    }

    QString ident() {
        skipSpace();
        const qsizetype start = pos_;
        while (pos_ < s_.size() && identChar(s_[pos_]))
            ++pos_;
        if (start == pos_) fail(QStringLiteral("identifier expected"));
        return s_.mid(start, pos_ - start);
    }

    bool atKeyword(const char* word) {
        skipSpace();
        const QString w = QString::fromLatin1(word);
        if (s_.mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const qsizetype after = pos_ + w.size();
        // The word must end here: without this test a property named EndDate would be taken for
        // "end".
        return after >= s_.size() || !identChar(s_[after]);
    }

    // Reads one object through its "end". "inherited" is treated just like "object". Properties
    // and nested objects may be mixed in the text, but they land in separate lists, so their order
    // relative to each other is not kept.
    Object parseObject() {
        if (!atKeyword("object") && !atKeyword("inherited")) fail(QStringLiteral("'object' expected"));
        // Consumes the keyword that atKeyword() only looked at.
        ident();
        Object o;
        o.name = ident();
        if (peek(QLatin1Char(':'))) {
            ++pos_;
            o.className = ident();
        } else {
            // With no colon the single identifier was the class: "object TButton" gives className
            // TButton and an empty name.
            o.className = o.name;
            o.name.clear();
        }
        while (!atKeyword("end")) {
            // At the end of the text no keyword matches; this reports the missing "end" before
            // parseProperty() would complain about an identifier.
            if (pos_ >= s_.size()) fail(QStringLiteral("'end' expected"));
            if (atKeyword("object") || atKeyword("inherited"))
                o.children.push_back(parseObject());
            else
                o.properties.push_back(parseProperty());
        }
        ident(); // end
        return o;
    }

    Property parseProperty() {
        Property p;
        p.name = ident();
        expect(QLatin1Char('='));
        // Held by pointer because Value contains Property in its collections, so neither could
        // hold the other directly.
        p.value = std::make_shared<Value>(parseValue());
        return p;
    }

    // Joins quoted pieces and character codes into one string: 'a'#13#10'b' gives four characters,
    // the middle two being carriage return and line feed.
    QString parseString() {
        QString out;
        for (;;) {
            skipSpace();
            if (pos_ < s_.size() && s_[pos_] == QLatin1Char('\'')) {
                ++pos_;
                for (;;) {
                    // A quoted piece must close on its own line. The test also keeps the reads
                    // below inside the text.
                    if (pos_ >= s_.size() || s_[pos_] == QLatin1Char('\n'))
                        fail(QStringLiteral("unterminated string"));
                    if (s_[pos_] == QLatin1Char('\'')) {
                        // A doubled quote stands for one quote, so 'It''s' reads as It's; a single
                        // one closes the piece.
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == QLatin1Char('\'')) {
                            out += QLatin1Char('\'');
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    out += s_[pos_++];
                }
            } else if (pos_ < s_.size() && s_[pos_] == QLatin1Char('#')) {
                ++pos_;
                const qsizetype start = pos_;
                while (pos_ < s_.size() && s_[pos_].isDigit())
                    ++pos_;
                bool ok = false;
                const uint code = s_.mid(start, pos_ - start).toUInt(&ok);
                // A code must fit one UTF-16 unit, the size of a QChar. A # without digits fails
                // as well, since an empty string does not convert.
                if (!ok || code > 0xFFFF) fail(QStringLiteral("bad character code"));
                out += QChar(static_cast<char16_t>(code));
            } else
                break;
            // Long strings continue on the next line after a '+'.
            if (peek(QLatin1Char('+'))) {
                ++pos_;
                continue;
            }
            skipSpace();
            if (pos_ < s_.size() && (s_[pos_] == QLatin1Char('\'') || s_[pos_] == QLatin1Char('#'))) continue;
            break;
        }
        return out;
    }

    // The first character alone decides the kind of value. Lists call this method again for their
    // elements, and collection items reach it through parseProperty().
    Value parseValue() {
        skipSpace();
        if (pos_ >= s_.size()) fail(QStringLiteral("value expected"));
        const QChar c = s_[pos_];
        Value v;
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            v.kind = Value::String;
            v.text = parseString();
        } else if (c == QLatin1Char('[')) {
            ++pos_;
            v.kind = Value::Set;
            // Testing for the bracket first admits the empty set, and also a comma right before
            // the bracket, as in [a, b,].
            while (!peek(QLatin1Char(']'))) {
                v.names << ident();
                if (peek(QLatin1Char(',')))
                    ++pos_;
                else if (!peek(QLatin1Char(']')))
                    fail(QStringLiteral("',' or ']' expected"));
            }
            ++pos_;
        } else if (c == QLatin1Char('(')) {
            ++pos_;
            v.kind = Value::List;
            while (!peek(QLatin1Char(')')))
                v.list.push_back(parseValue());
            ++pos_;
        } else if (c == QLatin1Char('<')) {
            ++pos_;
            v.kind = Value::Collection;
            while (!peek(QLatin1Char('>'))) {
                if (!atKeyword("item")) fail(QStringLiteral("'item' expected"));
                ident();
                std::vector<Property> item;
                // This "end" closes the item; the collection itself closes with '>'.
                while (!atKeyword("end")) {
                    if (pos_ >= s_.size()) fail(QStringLiteral("'end' expected"));
                    item.push_back(parseProperty());
                }
                ident();
                v.items.push_back(std::move(item));
            }
            ++pos_;
        } else if (c == QLatin1Char('{')) {
            ++pos_;
            v.kind = Value::Binary;
            const qsizetype end = s_.indexOf(QLatin1Char('}'), pos_);
            if (end < 0) fail(QStringLiteral("'}' expected"));
            // Keeps the characters between the braces without their white space, not decoded: { 0A
            // 0B } is stored as 0A0B.
            v.text = s_.mid(pos_, end - pos_).simplified().remove(QLatin1Char(' '));
            pos_ = end + 1;
        } else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('$')) {
            const qsizetype start = pos_;
            ++pos_;
            // Takes in letters for the hexadecimal digits of forms such as $1F, which is 31. It
            // also makes 12abc one bad number instead of 12 followed by a name.
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == QLatin1Char('.')))
                ++pos_;
            QString number = s_.mid(start, pos_ - start);
            bool ok = false;
            // The decimal point alone makes a Float: 3.0 is one, 3 stays an Integer, the kind a
            // Value starts with.
            if (number.contains(QLatin1Char('.'))) {
                v.kind = Value::Float;
                v.real = number.toDouble(&ok);
            } else if (number.startsWith(QLatin1Char('$')) || number.startsWith(QLatin1String("-$"))) {
                const bool negative = number.startsWith(QLatin1Char('-'));
                v.integer = number.mid(negative ? 2 : 1).toLongLong(&ok, 16) * (negative ? -1 : 1);
            } else {
                v.integer = number.toLongLong(&ok);
            }
            // Also catches integers too large for 64 bits, for which the conversion reports
            // failure.
            if (!ok) fail(QStringLiteral("bad number %1").arg(number));
        } else {
            // True, enumeration values and handler names all arrive as Ident; the loader tells
            // them apart by the property's type.
            v.kind = Value::Ident;
            v.text = ident();
        }
        return v;
    }

    // A reference, not a copy: the text must outlive the parser, as it does in parse().
    const QString& s_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

} // namespace

Object parse(const QString& text) {
    return Parser(text).parseRoot();
}

} // namespace vorn::forms::description
