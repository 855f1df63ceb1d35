/*
 * A status-bar label redrawn from AlarmList::outstanding each time the list signals changed. It
 * shows the first (newest) outstanding message on red, with the total count added when there is
 * more than one; with none it is blank and unstyled.
 */
#include "alarms/alarm_status.h"

#include "alarms/alarm_list.h"

#include <QMouseEvent>

AlarmStatus::AlarmStatus(AlarmList& alarms, QWidget* parent)
    : QLabel(parent)
    , m_alarms(alarms)
{
    setObjectName(QStringLiteral("alarmStatus"));
    setCursor(Qt::PointingHandCursor);
    connect(&m_alarms, &AlarmList::changed, this, &AlarmStatus::refresh);
    refresh();
}

void AlarmStatus::refresh()
{
    const QList<Alarm> outstanding = m_alarms.outstanding();
    if (outstanding.isEmpty()) {
        clear();
        setStyleSheet(QString());
        return;
    }
    QString text = outstanding.first().message;
    if (outstanding.size() > 1)
        text += QStringLiteral("（共 %1 条）").arg(outstanding.size());
    setText(text);
    setStyleSheet(QStringLiteral("QLabel { background-color: red; color: white; padding: 0 4px; }"));
}

void AlarmStatus::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must land inside the label, so a press dragged off it and released elsewhere is
    // no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
