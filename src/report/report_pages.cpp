/*
 * Lays out the report's sections from the pager's cursor. Each function reserves vertical space
 * through the pager and draws only when the pager has a painter, so the same code serves both the
 * page-counting pass and the painting pass. The head, summary and journal facts are label/value
 * pairs, and programs, alarms and unconfirmed set values are tables through paintTable.
 */
#include "report/report_pages.h"

#include "report/pager.h"
#include "report/report_pdf.h"
#include "report/report_table.h"
#include "report/report_texts.h"

namespace report {

namespace {

using texts::number;

// The label sits in a 40 mm column and the value in the rest. Space is taken even without a
// painter, so both passes place every line identically.
void pair(Pager& pager, const QString& label, const QString& value)
{
    const QFont font = reportFont(9);
    const double height = pager.lineHeight(font) * 1.15;
    const double top = pager.take(height);
    if (QPainter* painter = pager.painter()) {
        painter->setFont(font);
        painter->drawText(QRectF(pager.left(), top, pager.mm(40), height), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter->drawText(QRectF(pager.left() + pager.mm(40), top, pager.width() - pager.mm(40), height),
                          Qt::AlignLeft | Qt::AlignVCenter, value);
    }
}

// Adds 2 mm of space, then the bold section title.
void heading(Pager& pager, const QString& text)
{
    pager.skip(pager.mm(2));
    pager.line(reportFont(11, true), text);
}

// All three values are shown only when a minimum exists; a run with no pressure while running gets
// a dash.
QString pressureLine(const Summary& s)
{
    if (!s.pressureMin)
        return QStringLiteral("—");
    return QStringLiteral("最小 %1，时间加权平均 %2，最大 %3 MPa")
        .arg(number(s.pressureMin), number(s.pressureMean), number(s.pressureMax));
}

// Any letter other than 'L' is named pressure.
QString letterName(char letter)
{
    return letter == 'L' ? QStringLiteral("流量") : QStringLiteral("压力");
}

} // namespace

void paintHead(Pager& pager, const Content& content, const Made& made)
{
    pager.line(reportFont(18, true), QStringLiteral("运行报告"));
    pager.skip(pager.mm(2));
    const Head& head = content.head;
    pair(pager, QStringLiteral("运行于"),
         QStringLiteral("计算机 %1，面板版本 %2，操作人 %3")
             .arg(texts::orUnrecorded(head.host), texts::orUnrecorded(head.version), texts::orUnrecorded(head.user)));
    pair(pager, QStringLiteral("设备"), texts::orUnrecorded(head.devices.join(QStringLiteral("、"))));
    pair(pager, QStringLiteral("报告生成于"),
         QStringLiteral("%1，计算机 %2，%3").arg(texts::dateTime(made.at), made.host, made.version));
}

void paintSummary(Pager& pager, const Content& content)
{
    const Summary& s = content.summary;
    const SetValues& v = content.setValues;
    heading(pager, QStringLiteral("概要"));
    pair(pager, QStringLiteral("开始"), texts::dateTime(s.start));
    pair(pager, QStringLiteral("结束"), texts::dateTime(s.end));
    // The wall-clock span from first to last entry, against which running, unknown and line-down
    // times can be compared.
    pair(pager, QStringLiteral("时长"), texts::duration(s.end.ms - s.start.ms));
    pair(pager, QStringLiteral("命令运行"), texts::duration(s.runningMs));
    pair(pager, QStringLiteral("状态未知"), texts::duration(s.unknownMs));
    pair(pager, QStringLiteral("串口中断或无应答"),
         QStringLiteral("%1 次，共 %2").arg(s.lineDownCount).arg(texts::duration(s.lineDownMs)));
    pair(pager, QStringLiteral("泵出体积"), QStringLiteral("约 %1 ml（估算）").arg(number(s.volumeMl)));
    pair(pager, QStringLiteral("运行时压力"), pressureLine(s));
    // The count includes the writes beyond the listed ones.
    const int unconfirmed = int(v.unconfirmed.size()) + v.unconfirmedNotListed;
    pair(pager, QStringLiteral("设定值"),
         QStringLiteral("流量写入 %1 次、确认 %2 次；压力写入 %3 次、确认 %4 次；未确认 %5 次")
             .arg(v.flowWritten).arg(v.flowConfirmed).arg(v.pressureWritten).arg(v.pressureConfirmed).arg(unconfirmed));
}

void paintJournal(Pager& pager, const JournalFacts& journal)
{
    heading(pager, QStringLiteral("运行记录"));
    pair(pager, QStringLiteral("文件"), journal.fileName);
    pair(pager, QStringLiteral("字节数"), QString::number(journal.bytes));
    pair(pager, QStringLiteral("SHA-256"), QString::fromLatin1(journal.sha256));
}

void paintPrograms(Pager& pager, const Content& content)
{
    // Times in the tables are formatted with the summary's start as reference for texts::clock.
    const Moment& day = content.summary.start;
    for (const ProgramRun& run : content.programs) {
        std::vector<QStringList> rows;
        for (const StepRow& step : run.steps) {
            // Hold time and its causes, joined with '/', appear only when the step was held.
            const QString held = step.heldMs > 0 ? QStringLiteral("%1 %2").arg(texts::duration(step.heldMs),
                                                                                 step.holdCauses.join(QLatin1Char('/')))
                                                 : QStringLiteral("—");
            const QString flow = step.ramp ? QStringLiteral("%1 → %2").arg(number(step.flowFrom), number(step.flowTo))
                                           : number(step.flowTo);
            // Eleven cells, in the order of the eleven columns below. Both big tables' widths sum
            // to 180.
            rows.push_back({QString::number(step.number), texts::clock(step.plannedStart, day), number(step.minutes, 3),
                            texts::clock(step.start, day), step.end ? texts::clock(*step.end, day) : QStringLiteral("—"),
                            held, flow, number(step.confirmedFlow), number(step.pressureLimit),
                            QStringLiteral("%1～%2").arg(number(step.pressureMin), number(step.pressureMax)),
                            number(step.volumeMl)});
        }
        // An empty ending means the program still ran at the span's end.
        const QString ending = run.ending.isEmpty() ? QStringLiteral("未结束") : run.ending;
        paintTable(pager, QStringLiteral("程序 %1（%2，%3）").arg(run.name, texts::dateTime(run.start), ending),
                   {{QStringLiteral("步"), 6}, {QStringLiteral("计划开始"), 20}, {QStringLiteral("分钟"), 9},
                    {QStringLiteral("开始"), 20}, {QStringLiteral("结束"), 20}, {QStringLiteral("保持"), 24},
                    {QStringLiteral("计划流量"), 21}, {QStringLiteral("确认流量"), 12}, {QStringLiteral("压力限"), 10},
                    {QStringLiteral("压力 MPa"), 20}, {QStringLiteral("体积 ml"), 18}},
                   rows);
    }
}

void paintAlarms(Pager& pager, const Content& content)
{
    const Moment& day = content.summary.start;
    std::vector<QStringList> rows;
    for (const AlarmRow& alarm : content.alarms)
        rows.push_back({texts::clock(alarm.raised, day), QString::fromLatin1(alarm.kind), alarm.message,
                        alarm.acknowledged ? texts::clock(*alarm.acknowledged, day) : QStringLiteral("—"),
                        alarm.cleared ? texts::clock(*alarm.cleared, day) : QStringLiteral("—")});
    // The overflow row fills only the first three cells and puts its count in the message column.
    if (content.alarmsNotListed > 0)
        rows.push_back({QString(), QString(), QStringLiteral("另有 %1 条报警").arg(content.alarmsNotListed)});
    // A single "无" row keeps the alarm table on the page when there were none.
    if (rows.empty())
        rows.push_back({QStringLiteral("无")});
    paintTable(pager, QStringLiteral("报警"),
               {{QStringLiteral("发生"), 25}, {QStringLiteral("类型"), 28}, {QStringLiteral("信息"), 77},
                {QStringLiteral("确认"), 25}, {QStringLiteral("解除"), 25}},
               rows);
}

void paintUnconfirmed(Pager& pager, const Content& content)
{
    const SetValues& v = content.setValues;
    // The list holds the first kMaxListed, so an empty list means there was nothing unconfirmed
    // and the section is left out.
    if (v.unconfirmed.empty())
        return;
    std::vector<QStringList> rows;
    for (const Written& written : v.unconfirmed)
        rows.push_back({texts::clock(written.at, content.summary.start), letterName(written.letter), number(written.value)});
    if (v.unconfirmedNotListed > 0)
        rows.push_back({QString(), QStringLiteral("另有 %1 次").arg(v.unconfirmedNotListed)});
    paintTable(pager, QStringLiteral("未确认的设定值"),
               {{QStringLiteral("写入"), 30}, {QStringLiteral("设定"), 30}, {QStringLiteral("值"), 30}}, rows);
}

void paintSignatures(Pager& pager)
{
    const QFont font = reportFont(10);
    const double height = pager.mm(16);
    // The 16 mm are taken before the painter check, so the counting pass reserves the same space.
    const double top = pager.take(height);
    QPainter* painter = pager.painter();
    if (!painter)
        return;
    painter->setFont(font);
    const double third = pager.width() / 3;
    const QStringList labels{QStringLiteral("操作人："), QStringLiteral("审核人："), QStringLiteral("日期：")};
    for (int i = 0; i < labels.size(); ++i) {
        const double left = pager.left() + third * i;
        const double base = top + height - pager.mm(4);
        painter->drawText(QRectF(left, base - pager.mm(6), third, pager.mm(6)), Qt::AlignLeft | Qt::AlignBottom, labels[i]);
        const double lineFrom = left + QFontMetricsF(font, &pager.device()).horizontalAdvance(labels[i]);
        painter->drawLine(QPointF(lineFrom, base), QPointF(left + third - pager.mm(6), base));
    }
}

} // namespace report
