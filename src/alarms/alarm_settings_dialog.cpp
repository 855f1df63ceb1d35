/*
 * Builds the alarm settings dialog from the current settings and re-judges the three number fields
 * on every edit, using the alarmsettings rule functions the file loader also uses. check marks
 * each failing field, lists its hint below the form and disables OK while any hint stands.
 * settings runs the same rules over the field texts again, so it yields a value exactly when check
 * leaves OK enabled. The two checkboxes have no rule and are read as they stand.
 */
#include "alarms/alarm_settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A field that breaks its rule is marked so, and says why below the fields.
constexpr char kBadStyle[] = "QLineEdit { background-color: #ffd6d6; }";

const QString kHighHint = QStringLiteral("高压报警：0（关闭）或 50 至 100 的整数");
const QString kLowHint = QStringLiteral("低压报警限：0（关闭）至 2 MPa");
const QString kSecondsHint = QStringLiteral("低压持续时间：1 至 3600 秒的整数");

} // namespace

// addField sets each field's text before connecting textChanged, so check cannot run before m_hint
// and m_buttons exist. The closing check() is its first run, judging the starting values.
AlarmSettingsDialog::AlarmSettingsDialog(const AlarmSettings& current, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("alarmSettingsDialog"));
    setWindowTitle(QStringLiteral("报警设置"));

    auto* form = new QFormLayout;
    // QString::number gives the shortest form, for example 0.5 as "0.5", which the same rule reads
    // back to the value shown.
    m_highPercent = addField("highPercent", QString::number(current.highPercent));
    m_lowMpa = addField("lowMpa", QString::number(current.lowMpa));
    m_lowSeconds = addField("lowSeconds", QString::number(current.lowSeconds));
    m_stopOnHigh = new QCheckBox(QStringLiteral("高压报警时自动停泵"), this);
    m_stopOnHigh->setObjectName(QStringLiteral("stopOnHigh"));
    m_stopOnHigh->setChecked(current.stopOnHigh);
    m_sound = new QCheckBox(QStringLiteral("报警声音"), this);
    m_sound->setObjectName(QStringLiteral("sound"));
    m_sound->setChecked(current.sound);
    form->addRow(QStringLiteral("高压报警（设定压力的 %）"), m_highPercent);
    form->addRow(QStringLiteral("低压报警限（MPa）"), m_lowMpa);
    form->addRow(QStringLiteral("低压持续时间（秒）"), m_lowSeconds);
    form->addRow(m_stopOnHigh);
    form->addRow(m_sound);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_hint);
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    check();
}

// The field is parented to the dialog, which owns it. Its object name lets the field be found by
// name.
QLineEdit* AlarmSettingsDialog::addField(const char* name, const QString& text)
{
    auto* field = new QLineEdit(text, this);
    field->setObjectName(QLatin1String(name));
    connect(field, &QLineEdit::textChanged, this, &AlarmSettingsDialog::check);
    return field;
}

void AlarmSettingsDialog::check()
{
    QStringList hints;
    // Setting an empty style sheet returns a field that is good again to its normal look. The
    // hints keep the order of the fields.
    auto mark = [&hints](QLineEdit* field, bool good, const QString& hint) {
        field->setStyleSheet(good ? QString() : QLatin1String(kBadStyle));
        if (!good)
            hints.append(hint);
    };
    mark(m_highPercent, alarmsettings::highPercent(m_highPercent->text()).has_value(), kHighHint);
    mark(m_lowMpa, alarmsettings::lowMpa(m_lowMpa->text()).has_value(), kLowHint);
    mark(m_lowSeconds, alarmsettings::lowSeconds(m_lowSeconds->text()).has_value(), kSecondsHint);
    m_hint->setText(hints.join(QLatin1Char('\n')));
    m_hint->setVisible(!hints.isEmpty());
    // Only OK follows the rules; Cancel stays usable whatever the fields hold.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(hints.isEmpty());
}

// Reads the texts afresh instead of relying on state kept by check, so it agrees with the fields
// even if asked between edits.
std::optional<AlarmSettings> AlarmSettingsDialog::settings() const
{
    const auto high = alarmsettings::highPercent(m_highPercent->text());
    const auto low = alarmsettings::lowMpa(m_lowMpa->text());
    const auto seconds = alarmsettings::lowSeconds(m_lowSeconds->text());
    if (!high || !low || !seconds)
        return std::nullopt;
    // The initializer follows AlarmSettings' member order: highPercent, lowMpa, lowSeconds,
    // stopOnHigh, sound.
    return AlarmSettings{*high, *low, *seconds, m_stopOnHigh->isChecked(), m_sound->isChecked()};
}
