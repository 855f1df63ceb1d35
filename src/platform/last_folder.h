#pragma once

#include <QString>
#include <optional>

class SettingsFile;

// Where the file choosers start: the folder last used (settings key [folders] last) while it
// still exists, else a fallback that is never the program's working folder.
class LastFolder {
public:
    static constexpr char kKey[] = "folders/last";

    explicit LastFolder(SettingsFile& settings);

    // The folder to start in; fallback (the documents folder when not given) when none was
    // used yet or it is gone. notice gets the message for a stored value that is not a folder.
    QString startIn(std::optional<QString>* notice, const QString& fallback = documents()) const;
    // Remembers the folder of a file just chosen; the reason when the settings cannot be written.
    std::optional<QString> remember(const QString& filePath);

    // What is wrong with the stored folder, as SettingsFile::problem tells it; nothing when it
    // is absent or an absolute path.
    static std::optional<QString> problem(SettingsFile& settings);

    // The user's documents folder, or the home folder where it does not exist.
    static QString documents();

private:
    SettingsFile& m_settings;
};
