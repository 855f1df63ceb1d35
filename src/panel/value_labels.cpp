#include "panel/value_labels.h"

#include <QLabel>

const QColor ValueLabels::kStaleText(128, 128, 128);
const QColor ValueLabels::kUnconfirmedText(255, 176, 0);

ValueLabels::ValueLabels(QLabel& LcurrP, QLabel& LsetP, QLabel& LsetF, OpenEntry openEntry, Confirmed confirmed)
    : m_LcurrP(LcurrP)
    , m_LsetP(LsetP)
    , m_LsetF(LsetF)
    , m_openEntry(std::move(openEntry))
    , m_confirmed(std::move(confirmed))
    , m_normalText(LcurrP.palette().color(QPalette::WindowText))
{
}

void ValueLabels::replyApplied(const pump::Reply& reply)
{
    // The pump number is not read: replies from any pump are shown. An open keypad entry owns
    // its label, so a set value reply leaves it alone until the entry is done.
    switch (reply.code) {
    case frames::Code::CurrentPressure:
        m_LcurrP.setText(reply.shownText);
        break;
    case frames::Code::SetPressure:
        if (m_openEntry() != Keypad::Entry::Pressure)
            m_LsetP.setText(reply.shownText);
        break;
    case frames::Code::SetFlow:
        if (m_openEntry() != Keypad::Entry::Flow)
            m_LsetF.setText(reply.shownText);
        break;
    default:
        break;
    }
    m_stale = false;
    refresh();
}

void ValueLabels::lineChanged(const pump::LineEvent& event)
{
    if (event.state == pump::LineState::Lost || event.state == pump::LineState::Stale)
        m_stale = true;
    if (event.state == pump::LineState::Opened)
        m_opened = true;
    refresh();
}

void ValueLabels::refresh()
{
    paint(m_LcurrP, m_stale ? kStaleText : m_normalText);
    paintSetValue(m_LsetP, frames::Code::SetPressure, Keypad::Entry::Pressure);
    paintSetValue(m_LsetF, frames::Code::SetFlow, Keypad::Entry::Flow);
}

void ValueLabels::paintSetValue(QLabel& label, frames::Code code, Keypad::Entry owner)
{
    if (m_openEntry() == owner)
        return;
    // Grey outranks amber: on a silent line nothing shown is known.
    if (m_stale)
        paint(label, kStaleText);
    else if (m_opened && !m_confirmed(code, label.text()))
        paint(label, kUnconfirmedText);
    else
        paint(label, m_normalText);
}

void ValueLabels::paint(QLabel& label, const QColor& colour)
{
    if (label.palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}
