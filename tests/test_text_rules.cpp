/*
 * Tests for the textrules number formatting and parsing and for echo, which shortens and escapes
 * received text before it is shown. pattern00_0 and pattern00 pad the integer part to at least two
 * digits. toNumber and isNumber accept only plain decimal or exponent forms, and toInt16 rounds
 * half to even within the qint16 range. piece takes a substring counted from 1. The echo rows fix
 * a limit of 40 shown characters, the escape forms, and that neither a surrogate pair nor an
 * escape is split.
 */
#include "platform/echo.h"
#include "platform/text_rules.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Lets optional values travel through addColumn and QFETCH as data columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint16>)

class TestTextRules : public QObject {
    Q_OBJECT
private slots:
    void valuePatternRoundsHalfAwayFromZero_data();
    void valuePatternRoundsHalfAwayFromZero();
    void pumpNumberPattern_data();
    void pumpNumberPattern();
    void textToNumberAcceptsOnlyPlainNumbers_data();
    void textToNumberAcceptsOnlyPlainNumbers();
    void textToInt16RoundsHalfToEvenWithinRange_data();
    void textToInt16RoundsHalfToEvenWithinRange();
    void wholeNumberText();
    void pieces_data();
    void pieces();
    void sentTextRepeatedShortAndVisible_data();
    void sentTextRepeatedShortAndVisible();
};

void TestTextRules::valuePatternRoundsHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("5") << 5.0 << "05.0";
    QTest::newRow("12.34") << 12.34 << "12.3";
    QTest::newRow("0.05") << 0.05 << "00.1";
    QTest::newRow("50") << 50.0 << "50.0";
    // The sign goes before the padded digits; the padding counts digits only.
    QTest::newRow("-5") << -5.0 << "-05.0";
    QTest::newRow("100") << 100.0 << "100.0";
    QTest::newRow("123.45") << 123.45 << "123.5";
    QTest::newRow("49.96") << 49.96 << "50.0";
    QTest::newRow("49.95 reads as it is typed") << 49.95 << "50.0";
    // As a double, 1.15 is a little below 1.15, so rounding the binary value would give 01.1; the
    // expected 01.2 means the digits are rounded as they are typed.
    QTest::newRow("1.15 reads as it is typed") << 1.15 << "01.2";
    QTest::newRow("-0.05 away from zero") << -0.05 << "-00.1";
    // A negative value that rounds to zero loses its sign.
    QTest::newRow("-0.04 is zero") << -0.04 << "00.0";
    QTest::newRow("0") << 0.0 << "00.0";
    QTest::newRow("9.96 carries") << 9.96 << "10.0";
    // The two-digit width is a minimum: 99.95 rounds to 100.0.
    QTest::newRow("99.95 carries past two digits") << 99.95 << "100.0";
    QTest::newRow("12.5 keypad entry") << 12.5 << "12.5";
    // Large values are written out in full, never in exponent form.
    QTest::newRow("1e20 shows all digits") << 1e20 << "100000000000000000000.0";
    QTest::newRow("tiny") << 1e-300 << "00.0";
}

void TestTextRules::valuePatternRoundsHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(textrules::pattern00_0(value), text);
}

void TestTextRules::pumpNumberPattern_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "00";
    QTest::newRow("7") << qint64(7) << "07";
    QTest::newRow("42") << qint64(42) << "42";
    QTest::newRow("123") << qint64(123) << "123";
    // -5 pads to "-05", while -32768 already has more than two digits.
    QTest::newRow("-5") << qint64(-5) << "-05";
    QTest::newRow("-32768") << qint64(-32768) << "-32768";
}

void TestTextRules::pumpNumberPattern()
{
    QFETCH(qint64, number);
    QFETCH(QString, text);
    QCOMPARE(textrules::pattern00(number), text);
}

void TestTextRules::textToNumberAcceptsOnlyPlainNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("number");
    // A default-constructed optional marks rows that must fail.
    const std::optional<double> fails;
    QTest::newRow("empty") << "" << fails;
    QTest::newRow("blanks only") << "   " << fails;
    QTest::newRow("blanks around") << " 1 " << std::optional(1.0);
    QTest::newRow("exponent") << "1e3" << std::optional(1000.0);
    QTest::newRow("signed exponent") << "2.5E-1" << std::optional(0.25);
    QTest::newRow("plus sign") << "+7" << std::optional(7.0);
    QTest::newRow("minus sign") << "-5" << std::optional(-5.0);
    QTest::newRow("leading point") << ".5" << std::optional(0.5);
    QTest::newRow("trailing point") << "5." << std::optional(5.0);
    QTest::newRow("keypad caption") << "12.5" << std::optional(12.5);
    // std::strtod accepts inf, nan and hex forms, so a plain strtod reading would not meet these
    // rows.
    QTest::newRow("inf") << "inf" << fails;
    QTest::newRow("nan") << "nan" << fails;
    QTest::newRow("hex") << "0x10" << fails;
    QTest::newRow("decimal comma") << "1,5" << fails;
    QTest::newRow("two points") << "1.2.3" << fails;
    QTest::newRow("point alone") << "." << fails;
    QTest::newRow("sign alone") << "-" << fails;
    QTest::newRow("exponent without digits") << "1e" << fails;
    QTest::newRow("blank inside") << "1 2" << fails;
    QTest::newRow("letters") << "abc" << fails;
    QTest::newRow("trailing letter") << "12a" << fails;
    QTest::newRow("two signs") << "+-1" << fails;
    // Only ASCII digits count.
    QTest::newRow("full-width digit") << QString::fromUtf8("１") << fails;
    // Overflow fails, while underflow below the smallest double becomes 0.
    QTest::newRow("too large for a double") << "1e999" << fails;
    QTest::newRow("too small is zero") << "1e-999" << std::optional(0.0);
    // 0.0001e400 is 1e396, so overflow must be judged on the whole value and not on the exponent
    // alone.
    QTest::newRow("many zeros then too large") << "0.0001e400" << fails;
    // The exponent is longer than any integer type can hold; reading it must not wrap, so the
    // positive case fails and the negative one gives 0.
    QTest::newRow("exponent beyond any integer") << "1e366666666666666666666666" << fails;
    QTest::newRow("negative exponent beyond any integer") << "1e-366666666666666666666666" << std::optional(0.0);
}

void TestTextRules::textToNumberAcceptsOnlyPlainNumbers()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, number);
    QCOMPARE(textrules::toNumber(text), number);
    // isNumber must agree with toNumber on every row.
    QCOMPARE(textrules::isNumber(text), number.has_value());
}

void TestTextRules::textToInt16RoundsHalfToEvenWithinRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint16>>("number");
    const std::optional<qint16> fails;
    QTest::newRow("1") << "1" << std::optional<qint16>(1);
    // Ties go to the even neighbour: 1.5 becomes 2, 2.5 becomes 2, and -2.5 becomes -2.
    QTest::newRow("1.5 to even") << "1.5" << std::optional<qint16>(2);
    QTest::newRow("2.5 to even") << "2.5" << std::optional<qint16>(2);
    QTest::newRow("-2.5 to even") << "-2.5" << std::optional<qint16>(-2);
    QTest::newRow("2.6 to nearest") << "2.6" << std::optional<qint16>(3);
    QTest::newRow("blanks around") << " 3 " << std::optional<qint16>(3);
    QTest::newRow("32767") << "32767" << std::optional<qint16>(32767);
    // 32767.5 rounds to the even 32768, which is above 32767, so the row fails.
    QTest::newRow("32767.5 overflows") << "32767.5" << fails;
    // -32768.5 rounds to the even -32768, which is the qint16 minimum and still in range.
    QTest::newRow("-32768.5 rounds to even, in range") << "-32768.5" << std::optional<qint16>(-32768);
    QTest::newRow("-32769 overflows") << "-32769" << fails;
    QTest::newRow("40000 overflows") << "40000" << fails;
    QTest::newRow("empty") << "" << fails;
    QTest::newRow("not a number") << "abc" << fails;
    // The same exponent forms as toNumber are accepted.
    QTest::newRow("1e3") << "1e3" << std::optional<qint16>(1000);
}

void TestTextRules::textToInt16RoundsHalfToEvenWithinRange()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint16>, number);
    QCOMPARE(textrules::toInt16(text), number);
}

void TestTextRules::wholeNumberText()
{
    QCOMPARE(textrules::wholeText(0), QStringLiteral("0"));
    QCOMPARE(textrules::wholeText(59), QStringLiteral("59"));
    QCOMPARE(textrules::wholeText(-3), QStringLiteral("-3"));
}

void TestTextRules::pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("piece");
    // Counting from 1, characters 5 to 8 of "Q00N01.5Y" are "01.5".
    QTest::newRow("middle") << "Q00N01.5Y" << 5 << 4 << "01.5";
    QTest::newRow("first") << "Q00N01.5Y" << 1 << 1 << "Q";
    QTest::newRow("ninth") << "Q00N01.5Y" << 9 << 1 << "Y";
    // A start past the end gives empty text, and a length past the end is clipped.
    QTest::newRow("start past the end") << "Q00N01.5" << 9 << 1 << "";
    QTest::newRow("length past the end") << "Q00N" << 3 << 10 << "0N";
    QTest::newRow("empty text") << "" << 1 << 1 << "";
}

void TestTextRules::pieces()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, piece);
    QCOMPARE(textrules::piece(text, start, length), piece);
}

void TestTextRules::sentTextRepeatedShortAndVisible_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");
    // The ellipsis mark is added after a cut and is not one of the 40.
    const QString forty(40, QLatin1Char('a'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x92\xA7"); // one code point, two UTF-16 units
    const QString more = QStringLiteral("…");
    QTest::newRow("short, as sent") << "12,5 泵" << "12,5 泵";
    QTest::newRow("40 code points, nothing cut") << forty << forty;
    // 41 code points keep the first 40 and then the mark.
    QTest::newRow("41: 40 and the mark") << forty + "b" << forty + more;
    // The shown text stays 41 characters long however long the input is.
    QTest::newRow("15 MB") << QString(15 * 1024 * 1024, QLatin1Char('7')) << QString(40, QLatin1Char('7')) + more;
    // 39 letters and the emoji make 40 code points in 41 UTF-16 units, so nothing is cut.
    QTest::newRow("a pair counts once") << QString(39, QLatin1Char('a')) + emoji << QString(39, QLatin1Char('a')) + emoji;
    // The emoji is the 40th code point and is kept whole; the cut falls after it.
    QTest::newRow("a pair is never split") << forty.left(39) + emoji + "b" << forty.left(39) + emoji + more;
    // Control characters become \x and two uppercase hex digits: the newline becomes \x0A, 0x7F
    // becomes \x7F and U+0085 becomes \x85.
    QTest::newRow("controls as the journal escapes them") << QStringLiteral("a\nb\x7f\u0085")
                                                           << QStringLiteral("a\\x0Ab\\x7F\\x85");
    QTest::newRow("invisible ones too")
        << QStringLiteral("\u200Bx\u2029\u202Egnp.exe\u2066") << QStringLiteral("\\u200Bx\\u2029\\u202Egnp.exe\\u2066");
    // An unpaired surrogate is escaped instead of being passed on.
    QTest::newRow("a lone surrogate") << QString(QChar(0xD800)) + "x" << QStringLiteral("\\uD800x");
    // 38 letters and the 4-character \x0A would make 42, so the whole escape is dropped and the
    // mark follows the 38.
    QTest::newRow("an escape is never split") << forty.left(38) + "\n" << forty.left(38) + more;
    // 36 letters and the 4-character \x09 make exactly 40, so the escape fits and nothing is cut.
    QTest::newRow("an escape counts whole") << forty.left(36) + "\t" << forty.left(36) + "\\x09";
}

void TestTextRules::sentTextRepeatedShortAndVisible()
{
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    // When no cut happened, escaped must give the same text as shown.
    QCOMPARE(echo::shown(sent), shown);
    // Escaped without the cut, as the journal writes system text.
    if (!shown.endsWith(QStringLiteral("…")))
        QCOMPARE(echo::escaped(sent), shown);
}

QTEST_APPLESS_MAIN(TestTextRules)
#include "test_text_rules.moc"
