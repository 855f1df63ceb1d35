/*
 * Lays out the panel's labels, keypad keys and chart box on the window's surface from fixed
 * tables, and gathers the pointers other code needs into one Controls value. Each table row gives
 * an object name, a place handed to twipsRect, and a font size or key face. buildControls runs the
 * label, keypad and chart builders in that order on one Controls and returns it by value. Every
 * widget is a child of the surface, which owns and deletes it; Controls only points at them, so
 * its pointers are good only while the surface lives.
 */
#include "panel/controls.h"

#include "artwork/artwork.h"
#include "artwork/fonts.h"
#include "panel/key_button.h"
#include "platform/picture_box.h"
#include "platform/twips.h"

#include <QApplication>
#include <QLabel>

namespace {

const QColor kBlue(0, 0, 255);

struct LabelPlace {
    const char* name;
    int left, top, width, height;
    double pointSize;
    const char* text;
    bool black;
};

// Label4 and Label5 each appear three times, interleaved row by row; buildLabels numbers them in
// this order, so moving one of those rows changes the index it gets. lhour, lmin and lsed sit at
// the top left with the 时, 分 and 秒 captions between them.
const LabelPlace kLabels[] = {
    {"Label4", 6720, 600, 1215, 375, 14.25, "当前压力", true},
    {"LcurrP", 7920, 600, 615, 375, 12, "00.0", false},
    {"Label5", 8520, 600, 705, 375, 12, " MPa", false},
    {"Label4", 6720, 960, 1215, 375, 14.25, "设定压力", true},
    {"LsetP", 7920, 960, 615, 375, 12, "02.0", false},
    {"Label5", 8520, 960, 705, 375, 12, " MPa", false},
    {"Label4", 6720, 1320, 1215, 375, 14.25, "设定流量", true},
    {"LsetF", 7920, 1320, 615, 375, 12, "00.0", false},
    {"Label5", 8520, 1320, 705, 375, 12, " ml/m", false},
    {"LSetState", 6720, 1680, 1215, 375, 12, "", false},
    {"Lstate", 7920, 1680, 1320, 375, 12, "     STOP", false},
    {"lhour", 0, 0, 615, 375, 15.75, "00", false},
    {"Label1", 600, 0, 495, 375, 15.75, "时", false},
    {"lmin", 1080, 0, 495, 375, 15.75, "00", false},
    {"Label2", 1560, 0, 495, 375, 15.75, "分", false},
    {"lsed", 2040, 0, 615, 375, 15.75, "00", false},
    {"Label3", 2640, 0, 495, 375, 15.75, "秒", false},
};

// What a key does: a digit (the triangle keys enter 0 too), open an entry, run or stop.
enum class Role { Digit, L, P, Run, Stop };

struct KeyPlace {
    const char* name;
    int member; // member number within the Cmd0 group, else -1
    artwork::KeyFace face;
    Role role;
    // The character handed on with the key in digitKeys; the four command keys hold 0 here and
    // never use it.
    char digit;
    // Indexes into kKeyColumns and kKeyRows: Cmd5 at column 1, row 1 lands at left 7360, top 2640.
    int column, row;
};

using artwork::KeyFace;
// Cmd0 appears three times, told apart by member 13, 0 and 1, and all three enter '0'.
const KeyPlace kKeys[] = {
    {"Cmd0", 13, KeyFace::Digit0, Role::Digit, '0', 0, 0}, {"Cmd1", -1, KeyFace::Digit1, Role::Digit, '1', 1, 0},
    {"Cmd2", -1, KeyFace::Digit2, Role::Digit, '2', 2, 0}, {"Cmd3", -1, KeyFace::Digit3, Role::Digit, '3', 3, 0},
    {"Cmd4", -1, KeyFace::Digit4, Role::Digit, '4', 0, 1}, {"Cmd5", -1, KeyFace::Digit5, Role::Digit, '5', 1, 1},
    {"Cmd6", -1, KeyFace::Digit6, Role::Digit, '6', 2, 1}, {"Cmd7", -1, KeyFace::Digit7, Role::Digit, '7', 3, 1},
    {"Cmd8", -1, KeyFace::Digit8, Role::Digit, '8', 0, 2}, {"Cmd9", -1, KeyFace::Digit9, Role::Digit, '9', 1, 2},
    {"Cmd0", 0, KeyFace::Up, Role::Digit, '0', 2, 2},      {"Cmd0", 1, KeyFace::Down, Role::Digit, '0', 3, 2},
    {"Cmdl", -1, KeyFace::L, Role::L, 0, 0, 3},            {"Cmdp", -1, KeyFace::P, Role::P, 0, 1, 3},
    {"Cmdr", -1, KeyFace::Run, Role::Run, 0, 2, 3},        {"Cmds", -1, KeyFace::Stop, Role::Stop, 0, 3, 3},
};
// Every key is 615 by 375, so these steps of 640 or 660 across and 480 down leave a gap between
// neighbouring keys.
const int kKeyColumns[] = {6720, 7360, 8020, 8680};
const int kKeyRows[] = {2160, 2640, 3120, 3600};

QLabel* makeLabel(QWidget& parent, const LabelPlace& place)
{
    auto* label = new QLabel(QString::fromUtf8(place.text), &parent);
    label->setObjectName(QString::fromLatin1(place.name));
    label->setGeometry(twipsRect(place.left, place.top, place.width, place.height));
    label->setFont(songFont(place.pointSize));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Auto-fill makes the palette's Window colour set below paint the whole label rectangle.
    label->setAutoFillBackground(true);
    // A press on a label is not a press on the window's surface.
    label->setAttribute(Qt::WA_NoMousePropagation);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, kBlue);
    // Black text only for rows marked black (the 当前压力-style captions); the rest take the
    // application's button-text colour, so they follow the platform palette.
    palette.setColor(QPalette::WindowText,
                     place.black ? QColor(Qt::black) : QApplication::palette().color(QPalette::ButtonText));
    label->setPalette(palette);
    return label;
}

void buildLabels(QWidget& surface, Controls& controls)
{
    QHash<QString, QLabel*> byName;
    // member counts only Label4 and Label5 rows, and halving it gives each Label4 and the Label5
    // after it the same index: the six rows get 0, 0, 1, 1, 2, 2.
    int member = 0;
    for (const LabelPlace& place : kLabels) {
        QLabel* label = makeLabel(surface, place);
        // Label4 and Label5 are groups of three, told apart by their member number.
        if (label->objectName() == QLatin1String("Label4") || label->objectName() == QLatin1String("Label5"))
            label->setProperty("index", member++ / 2);
        // Repeated names overwrite, so byName keeps only the last Label4 and Label5; only names
        // that occur once are read back below.
        byName.insert(label->objectName(), label);
    }
    controls.LcurrP = byName.value(QStringLiteral("LcurrP"));
    controls.LsetP = byName.value(QStringLiteral("LsetP"));
    controls.LsetF = byName.value(QStringLiteral("LsetF"));
    controls.LSetState = byName.value(QStringLiteral("LSetState"));
    controls.Lstate = byName.value(QStringLiteral("Lstate"));
    // This order is the one MainWindow relies on when it hands runClock[0] to runClock[5] to
    // RunTimer.
    for (const char* name : {"lhour", "lmin", "lsed", "Label1", "Label2", "Label3"})
        controls.runClock << byName.value(QString::fromLatin1(name));
}

void buildKeypad(QWidget& surface, Controls& controls)
{
    for (const KeyPlace& place : kKeys) {
        auto* key = new KeyButton(artwork::keyFace(place.face), &surface);
        key->setObjectName(QString::fromLatin1(place.name));
        key->setGeometry(twipsRect(kKeyColumns[place.column], kKeyRows[place.row], 615, 375));
        key->setFont(songFont(14.25));
        // Only the Cmd0 rows carry an index property; the other keys have none.
        if (place.member >= 0)
            key->setProperty("index", place.member);
        switch (place.role) {
        case Role::Digit:
            // Kept in table order: 0 to 9, then the two triangle keys.
            controls.digitKeys.append({place.digit, key});
            break;
        case Role::L:
            controls.Cmdl = key;
            key->setToolTip(QStringLiteral("设定流量（ml/min，最大 50）：按 L，再按三位数字：1 2 5 → 12.5"));
            break;
        case Role::P:
            controls.Cmdp = key;
            key->setToolTip(QStringLiteral("设定压力（MPa，最大 2）：按 P，再按三位数字：0 1 5 → 01.5"));
            break;
        case Role::Run:
            controls.Cmdr = key;
            break;
        case Role::Stop:
            controls.Cmds = key;
            break;
        }
    }
}

PictureBox* buildChartBox(QWidget& surface)
{
    auto* box = new PictureBox(&surface);
    box->setObjectName(QStringLiteral("Picture1"));
    box->setGeometry(twipsRect(600, 4680, 9975, 2175));
    box->setAttribute(Qt::WA_NoMousePropagation);
    QPalette palette = box->palette();
    // Base is set white; the chart drawing takes its background from the palette rather than the
    // surface's artwork.
    palette.setColor(QPalette::Base, Qt::white);
    box->setPalette(palette);
    return box;
}

} // namespace

Controls buildControls(QWidget& surface)
{
    Controls controls;
    buildLabels(surface, controls);
    buildKeypad(surface, controls);
    controls.Picture1 = buildChartBox(surface);
    return controls;
}
