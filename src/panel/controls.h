#pragma once

#include <QList>

class KeyButton;
class PictureBox;
class QLabel;
class QWidget;

// The window's controls on its surface, built from their tables; each keeps its name from the
// description as its objectName.
struct Controls {
    QLabel* LcurrP = nullptr;
    QLabel* LsetP = nullptr;
    QLabel* LsetF = nullptr;
    QLabel* LSetState = nullptr;
    QLabel* Lstate = nullptr;
    QList<QLabel*> runClock; // lhour, lmin, lsed, Label1, Label2, Label3, in this order

    struct DigitKey {
        char digit;
        KeyButton* key;
    };
    QList<DigitKey> digitKeys; // the three members of Cmd0, and Cmd1 to Cmd9
    KeyButton* Cmdl = nullptr;
    KeyButton* Cmdp = nullptr;
    KeyButton* Cmdr = nullptr;
    KeyButton* Cmds = nullptr;

    PictureBox* Picture1 = nullptr;
};

// Builds every label, key and the chart's picture box at its place on the surface.
Controls buildControls(QWidget& surface);
