#pragma once

#include <QSettings>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

// The panel's one settings file (INI, keys "group/name"): read when made, written through at
// every change, so that an edit by hand and the panel's own never wait on each other for long.
class SettingsFile {
public:
    // Reads a stored text as a value; nothing when the text breaks the setting's rule.
    template <typename T>
    using Rule = std::function<std::optional<T>(const QString& text)>;

    template <typename T>
    struct Read {
        T value;
        // The stored text that broke the rule, now gone from the file: the caller tells it once.
        std::optional<QString> rejected;
    };

    // $XDG_CONFIG_HOME/duravel-panel/duravel-panel.conf, with ~/.config where that is unset;
    // the user's application settings folder on Windows.
    static QString defaultPath();

    explicit SettingsFile(const QString& path);

    QString path() const { return m_settings.fileName(); }
    // The key of name in group.
    static QString key(const QString& group, const QString& name);

    // The value under key; fallback when the key is absent or its text breaks the rule. A broken
    // value is removed, so that the fallback holds from now on and it is told only once.
    template <typename T>
    Read<T> value(const QString& key, T fallback, const Rule<T>& rule)
    {
        const std::optional<QString> text = storedText(key);
        if (!text)
            return {std::move(fallback), std::nullopt};
        if (std::optional<T> read = rule(*text))
            return {std::move(*read), std::nullopt};
        remove(key);
        return {std::move(fallback), text};
    }

    // Stores text under key and writes the file at once; the reason when it cannot be written.
    std::optional<QString> setValue(const QString& key, const QString& text);
    // Stores a group's values by name ("group/name") and writes the file once.
    std::optional<QString> setValues(const QString& group, std::initializer_list<std::pair<QString, QString>> namedTexts);

    // A yes-or-no setting: its rule (true or false, in any case) and its text.
    static std::optional<bool> flag(QStringView text);
    static QString flagText(bool on);

    // What the operator is told of a value that broke its rule.
    static QString rejectedMessage(const QString& key, const QString& text);

private:
    std::optional<QString> storedText(const QString& key) const;
    // A file that cannot be written is told at the next change.
    void remove(const QString& key);
    std::optional<QString> writeOut();

    QSettings m_settings;
};
