#include "panel/value_labels.h"

#include "link/frames.h"

#include <QLabel>

namespace {

const QColor kStaleText(128, 128, 128);

} // namespace

ValueLabels::ValueLabels(QLabel& LcurrP, QLabel& LsetP, QLabel& LsetF, OpenEntry openEntry)
    : m_LcurrP(LcurrP)
    , m_LsetP(LsetP)
    , m_LsetF(LsetF)
    , m_openEntry(std::move(openEntry))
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
    if (m_stale)
        setStale(false);
}

void ValueLabels::lineChanged(const pump::LineEvent& event)
{
    if (event.state == pump::LineState::Lost || event.state == pump::LineState::Stale)
        setStale(true);
}

void ValueLabels::setStale(bool stale)
{
    m_stale = stale;
    for (QLabel* label : {&m_LcurrP, &m_LsetP, &m_LsetF}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, stale ? kStaleText : m_normalText);
        label->setPalette(palette);
    }
}
