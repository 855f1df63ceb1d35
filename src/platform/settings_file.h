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
        // The stored text that broke the rule. It stays in the file for the person to fix: the
        // caller tells it, and is told it again at each start until it is fixed.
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
    // value is left as it stands: the file is the person's, and a value they typed is not lost
    // to a slip of the hand.
    template <typename T>
    Read<T> value(const QString& key, T fallback, const Rule<T>& rule)
    {
        const std::optional<QString> text = storedText(key);
        if (!text)
            return {std::move(fallback), std::nullopt};
        if (std::optional<T> read = rule(*text))
            return {std::move(*read), std::nullopt};
        return {std::move(fallback), text};
    }

    // Stores text under key and writes the file at once; the reason when it cannot be written.
    std::optional<QString> setValue(const QString& key, const QString& text);
    // Stores a group's values by name ("group/name") and writes the file once.
    std::optional<QString> setValues(const QString& group, std::initializer_list<std::pair<QString, QString>> namedTexts);

    // A yes-or-no setting: its rule (true or false, in any case) and its text.
    static std::optional<bool> flag(QStringView text);
    static QString flagText(bool on);

    // One line of what the operator is told of a value that broke its rule, by the key's name
    // without its group: "low_mpa=abc：不是数字，使用默认值 0（关闭）"; by the name alone where
    // the text is not to be repeated (it may hold a password).
    static QString problem(const QString& key, const std::optional<QString>& text, const QString& reason,
                           const QString& fallback);

private:
    std::optional<QString> storedText(const QString& key) const;
    std::optional<QString> writeOut();

    QSettings m_settings;
};
