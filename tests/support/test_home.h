#pragma once

#include <QString>
#include <QTemporaryDir>

// Data and settings folders of a test's own ($XDG_DATA_HOME, $XDG_CONFIG_HOME), for as long as it
// lives: the panel made meanwhile journals and keeps its settings there.
struct TestHome {
    TestHome()
    {
        qputenv("XDG_DATA_HOME", data().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config().toLocal8Bit());
    }
    ~TestHome()
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }
    QString data() const { return dir.filePath(QStringLiteral("data")); }
    QString config() const { return dir.filePath(QStringLiteral("config")); }

    QTemporaryDir dir;
};
