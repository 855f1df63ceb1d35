// Any bytes from the line, cut into reads at random places, through the real pump link onto
// real labels. Whatever the cuts, the labels end as a plain reading of the whole byte stream
// would leave them, every frame is sampled once, and a label holds only what a frame put there.

#include "chart/trend_chart.h"
#include "link/pump_link.h"
#include "link/reply_stream.h"
#include "panel/value_labels.h"
#include "platform/serial_port.h"

#include <QApplication>
#include <QLabel>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

QApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_reply_stream";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

struct Expected {
    QString LcurrP = QStringLiteral("00.0");
    QString LsetP = QStringLiteral("02.0");
    QString LsetF = QStringLiteral("00.0");
    int frames = 0;
};

// The whole stream read in one go, frame by frame, as the line delivers it.
Expected readWhole(const uint8_t* data, size_t size, Keypad::Entry entry)
{
    Expected expected;
    size_t at = 0;
    while (at + 9 <= size) {
        if (data[at] != 'Q' || data[at + 8] != 'Y') {
            ++at;
            continue;
        }
        const char* frame = reinterpret_cast<const char*>(data + at);
        const char setValue[] = {frame[4], frame[5], '.', frame[7]};
        if (frame[3] == 'N')
            expected.LcurrP = QString::fromLatin1(frame + 4, 4);
        else if (frame[3] == 'P' && entry != Keypad::Entry::Pressure)
            expected.LsetP = QString::fromLatin1(setValue, 4);
        else if (frame[3] == 'L' && entry != Keypad::Entry::Flow)
            expected.LsetF = QString::fromLatin1(setValue, 4);
        ++expected.frames;
        at += 9;
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    application();
    if (size < 2)
        return 0;
    // The first two bytes choose the cuts and which keypad entry is open.
    uint32_t cuts = data[0] | (data[1] << 8);
    const Keypad::Entry entry = (data[1] & 0x80) ? Keypad::Entry::Flow
        : (data[1] & 0x40)                        ? Keypad::Entry::Pressure
                                                  : Keypad::Entry::None;
    data += 2;
    size -= 2;

    QLabel LcurrP(QStringLiteral("00.0")), LsetP(QStringLiteral("02.0")), LsetF(QStringLiteral("00.0"));
    ValueLabels labels(LcurrP, LsetP, LsetF, [entry] { return entry; }, [](frames::Code, const QString&) { return true; });
    SerialPort port;
    PumpLink link(port);
    int samples = 0;
    QObject::connect(&link, &PumpLink::replyApplied, [&](const pump::Reply& reply) {
        labels.replyApplied(reply);
        ++samples;
        require(reply.frame.size() == 9 && reply.valueText.size() == 4);
        require(LcurrP.text().size() == 4 && LsetP.text().size() == 4 && LsetF.text().size() == 4);
    });
    ReplyStream stream;
    size_t at = 0;
    while (at < size) {
        cuts = cuts * 1103515245u + 12345u;
        const size_t length = std::min<size_t>(size - at, 1 + (cuts >> 16) % 24);
        const QByteArrayView read(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(length));
        link.received(read);
        stream.feed(read, [](QByteArrayView frame) { require(frame.size() == 9); });
        require(stream.pending().size() <= 8);
        at += length;
    }

    const Expected expected = readWhole(data, size, entry);
    require(LcurrP.text() == expected.LcurrP);
    require(LsetP.text() == expected.LsetP);
    require(LsetF.text() == expected.LsetF);
    require(samples == expected.frames);
    return 0;
}
