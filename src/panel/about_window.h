#pragma once

#include "panel/about_facts.h"

#include <QDialog>

// The 关于 window: the program's version and licence, and where its files are kept.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(const AboutFacts& facts, QWidget* parent = nullptr);

    // Shows owner's About window, made on first use and kept, over the owner.
    static AboutWindow* showFor(QWidget* owner, const AboutFacts& facts);
};
