#include "panel/status_fields.h"

#include "artwork/fonts.h"

#include <QLabel>
#include <QStatusBar>

namespace {

QLabel* field(QStatusBar& bar, const char* name, const QString& text)
{
    auto* label = new QLabel(text, &bar);
    label->setObjectName(QString::fromLatin1(name));
    bar.addWidget(label);
    return label;
}

} // namespace

StatusFields::StatusFields(QStatusBar& bar)
{
    // The bar's texts are Chinese: in the Song face the menus use, the first of them is measured
    // without a search of the system's faces for one that has its characters.
    bar.setFont(inSongFace(bar.font()));
    m_lineStatus = field(bar, "lineStatus", QStringLiteral("未打开"));
    m_pumpStatus = field(bar, "pumpStatus", pump::runStateText(pump::RunState::Never));
    m_pumpNumberStatus = field(bar, "pumpNumberStatus", QString());
    m_pumpNumberStatus->hide();
}

void StatusFields::lineChanged(const pump::LineEvent& event)
{
    switch (event.state) {
    case pump::LineState::Opened:
    case pump::LineState::Back:
    case pump::LineState::Fresh:
        m_lineStatus->setText(QStringLiteral("%1 已连接").arg(event.device));
        break;
    case pump::LineState::Lost:
        m_lineStatus->setText(QStringLiteral("%1 断线").arg(event.device));
        break;
    case pump::LineState::Stale:
        m_lineStatus->setText(QStringLiteral("%1 无应答").arg(event.device));
        break;
    }
}

void StatusFields::runStateChanged(pump::RunState state)
{
    m_pumpStatus->setText(pump::runStateText(state));
}

void StatusFields::pumpNumberChanged(int number)
{
    m_pumpNumberStatus->setText(QStringLiteral("泵号 %1").arg(number, 2, 10, QLatin1Char('0')));
    m_pumpNumberStatus->setVisible(number != 0);
}
