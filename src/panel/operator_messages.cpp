/*
 * Turns reports from the link and subsystems into message boxes and notices through Dialogs.
 * lineChanged counts line losses and queues a loss notice, and a line that opens or comes back
 * clears that state and closes both notices. m_lossUntold keeps writeRefused silent between a loss
 * and its notice, and m_keptTold limits stopKept to one notice per loss. Bad settings collect into
 * one queued box, and several reports go through tellLater so that their box opens only after the
 * reporting handler returns.
 */
#include "panel/operator_messages.h"

#include "events/setpoint_limits.h"
#include "platform/dialogs.h"
#include "platform/echo.h"
#include "platform/port_names.h"

namespace {

const QString kLineTitle = QStringLiteral("通信错误");
const QString kAlarmSettingsTitle = QStringLiteral("报警设置");
const QString kNetworkTitle = QStringLiteral("联网");

// Lists the ports for a refusal's text, or says none were found when the list is empty.
QString portsFound()
{
    const QStringList ports = portnames::availablePorts();
    return ports.isEmpty() ? QStringLiteral("未找到串口")
                           : QStringLiteral("可用串口：") + ports.join(QStringLiteral(", "));
}

} // namespace

OperatorMessages::OperatorMessages(Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
{
}

void OperatorMessages::portRefused(const pump::PortRefusal& refusal)
{
    // An invalid answer gets the short box; any other refusal adds its reason and the ports
    // available.
    if (refusal.kind == pump::PortRefusal::Kind::InvalidAnswer) {
        m_dialogs.message(QStringLiteral("端口号无效：%1").arg(echo::shown(refusal.subject)), kLineTitle);
        return;
    }
    m_dialogs.message(QStringLiteral("无法打开串口 %1：%2\n%3").arg(echo::shown(refusal.subject), refusal.reason, portsFound()),
                      kLineTitle);
}

void OperatorMessages::lineChanged(const pump::LineEvent& event)
{
    // A queued loss notice is cancelled by clearing m_lossUntold, and open notices are closed.
    if (event.state == pump::LineState::Opened || event.state == pump::LineState::Back) {
        m_lossUntold = false;
        closeNews();
        return;
    }
    // Any other state changes nothing.
    if (event.state != pump::LineState::Lost)
        return;
    // Counted before the cause check, so even a port-command loss cancels an earlier loss notice
    // still queued; resetting m_keptTold lets this loss tell its kept stop.
    ++m_losses;
    m_keptTold = false;
    // A line the port command gave up is told by the command's refusal alone.
    if (event.cause == pump::Cause::PortCommand)
        return;
    m_lossUntold = true;
    // The captured count ties the notice to this loss: with loss 3 queued, then the line back and
    // loss 4, the first lambda sees 4 and returns, and only the second shows.
    QMetaObject::invokeMethod(this, [this, loss = m_losses, text = QStringLiteral("串口连接中断：%1 %2").arg(event.device, event.reason)] {
        if (loss != m_losses || !m_lossUntold)
            return;
        m_lossUntold = false;
        m_lossNotice = m_dialogs.notice(text, kLineTitle);
    }, Qt::QueuedConnection);
}

void OperatorMessages::stopKept(pump::Origin origin)
{
    // Only the operator's own stop is told, and only once until a line event resets m_keptTold.
    if (!pump::isOperators(origin) || m_keptTold)
        return;
    m_keptTold = true;
    m_keptNotice = m_dialogs.notice(QStringLiteral("串口断开：停止命令已保留，恢复后首先发送"), kLineTitle);
}

void OperatorMessages::closeNews()
{
    // std::exchange empties each handle before closing it, so a second call closes nothing again.
    for (std::optional<int>* notice : {&m_lossNotice, &m_keptNotice})
        if (const std::optional<int> id = std::exchange(*notice, std::nullopt))
            m_dialogs.closeNotice(*id);
}

// Only NotOpen refusals of the operator's commands get a box, and only when no loss notice is
// pending.
void OperatorMessages::writeRefused(const pump::Refused& refused)
{
    // A write that failed on an open line is that line's loss, told as such; so is a command
    // refused while the loss is still to be told. What the panel sent by itself is an alarm.
    if (refused.result == pump::WriteResult::NotOpen && !m_lossUntold && pump::isOperators(refused.origin))
        m_dialogs.message(limits::notSent(), kLineTitle);
}

void OperatorMessages::otherDeviceAtPath(const QString& device)
{
    tellLater(QStringLiteral("串口 %1 上已不是原来的设备，等待原设备").arg(device), kLineTitle);
}

void OperatorMessages::journalFailed(const QString& reason)
{
    tellLater(QStringLiteral("运行记录无法写入：%1").arg(reason), QStringLiteral("运行记录"));
}

void OperatorMessages::badSetting(const QString& problem)
{
    // Only the first problem queues the box; later ones just join the list. The lambda takes the
    // whole list, so a problem arriving after it starts a new list and a new box.
    m_badSettings.append(problem);
    if (m_badSettings.size() > 1)
        return;
    // Once the window is up and every reader of the file has had its say.
    QMetaObject::invokeMethod(this, [this] {
        const QStringList problems = std::exchange(m_badSettings, {});
        m_dialogs.message(QStringLiteral("设置文件中有无效的值，改正之前每次启动都会提示：\n") + problems.join(QLatin1Char('\n')),
                          QStringLiteral("设置"));
    }, Qt::QueuedConnection);
}

void OperatorMessages::alarmSettingsNotSaved(const QString& reason)
{
    m_dialogs.message(reason, kAlarmSettingsTitle);
}

void OperatorMessages::networkSettingsNotSaved(const QString& reason)
{
    m_dialogs.message(reason, kNetworkTitle);
}

void OperatorMessages::badNetworkEntry(const QString& problem)
{
    m_dialogs.message(problem, kNetworkTitle);
}

void OperatorMessages::passwordNotKept(const QString& reason)
{
    m_dialogs.message(QStringLiteral("密码无法存入密钥环：%1").arg(reason), kNetworkTitle);
}

void OperatorMessages::brokerUnavailable(const QString& reason)
{
    tellLater(QStringLiteral("MQTT 不可用：%1").arg(reason), kNetworkTitle);
}

// Text and title are copied into the lambda, so the caller's strings may go before it runs.
void OperatorMessages::tellLater(const QString& text, const QString& title)
{
    QMetaObject::invokeMethod(this, [this, text, title] { m_dialogs.message(text, title); }, Qt::QueuedConnection);
}
