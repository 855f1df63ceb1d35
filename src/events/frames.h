#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The nine-character frames of the pump line: "Q", a two-digit pump number, a code letter,
// a four-character value, "Y"; nothing before or after. Everything that builds a frame or takes
// one apart does it here.
namespace frames {

inline constexpr qsizetype kLength = 9;
inline constexpr char kStart = 'Q';
inline constexpr char kEnd = 'Y';

// The code letters: what a command asks for, what a reply reports. A reply may carry any other
// letter too; it is kept as it came.
enum class Code : char {
    CurrentPressure = 'N', // reply: the pressure now
    SetPressure = 'P',     // command: the pressure limit; reply: the limit the pump has
    SetFlow = 'L',         // command: the flow; reply: the flow the pump has
    Run = 'R',
    Stop = 'S',
    Poll = 'F',
};

inline constexpr char letter(Code code)
{
    return static_cast<char>(code);
}

// True when text (a journal's code field) is this code's letter.
inline bool isLetter(QByteArrayView text, Code code)
{
    return text.size() == 1 && text[0] == letter(code);
}

// The fixed frames always address pump 00, whatever pump number is selected.
inline const QByteArray kRun = QByteArrayLiteral("Q00R0000Y");
inline const QByteArray kStop = QByteArrayLiteral("Q00S0000Y");
inline const QByteArray kPoll = QByteArrayLiteral("Q00F0000Y");

// A flow (SetFlow) or pressure (SetPressure) frame: the pump number by the pattern "00", the
// value by the pattern "00.0". Nothing is checked here; the senders check their ranges first.
QByteArray setpoint(qint64 pump, Code code, double value);

// True when the nine bytes start with "Q" and end with "Y": all the frame check there is.
inline bool isFrame(QByteArrayView bytes)
{
    return bytes.size() == kLength && bytes[0] == kStart && bytes[kLength - 1] == kEnd;
}

// A frame taken apart. The views point into the frame given.
struct Fields {
    QByteArrayView pump;  // the pump number field
    Code code = Code::Poll;
    QByteArrayView value; // the value field
};

// The fields of a frame that passed the frame check, by position. A longer frame that the panel
// wrote (a pump number of 100 or more, a value of 99.95 or more or below 0) is read the same way
// around its code letter: the first capital letter after "Q". Nothing for anything else.
std::optional<Fields> fields(QByteArrayView frame);

// A set value (P or L reply) as the window shows it: characters 5 and 6 of the frame, a point,
// then character 8; character 7 is never used.
QString setValueText(const Fields& reply);

} // namespace frames
