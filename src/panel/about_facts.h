#pragma once

#include <QString>

// What the 关于 window tells: the version, the licence, and where the program's files are kept.
struct AboutFacts {
    QString version;
    QString licence;
    QString recordFile;
    QString journalFolder;
    QString settingsFile;
    QString readme;

    // This program's, as built and installed, for the user running it.
    static AboutFacts ofThisProgram();
};
