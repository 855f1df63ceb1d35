/*
 * Builds the About dialog: a heading, a form of selectable fact labels, and a Close button.
 * showFor keeps at most one such dialog per owner by reusing an existing one.
 */
#include "panel/about_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* fact(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Paths are there to be copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

AboutWindow::AboutWindow(const AboutFacts& facts, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QStringLiteral("关于"));

    auto* heading = new QLabel(QStringLiteral("<b>Duravel 计量泵控制面板</b>"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("版本："), fact(this, "version", facts.version));
    form->addRow(QStringLiteral("许可证："), fact(this, "licence", facts.licence));
    form->addRow(QStringLiteral("记录文件："), fact(this, "recordFile", facts.recordFile));
    form->addRow(QStringLiteral("运行记录："), fact(this, "journalFolder", facts.journalFolder));
    form->addRow(QStringLiteral("设置文件："), fact(this, "settingsFile", facts.settingsFile));
    form->addRow(QStringLiteral("说明文件："), fact(this, "readme", facts.readme));

    // Close has the reject role, so pressing it closes the dialog with a rejected result.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

AboutWindow* AboutWindow::showFor(QWidget* owner, const AboutFacts& facts)
{
    // Only direct children of owner are searched. A window found here keeps the facts it was built
    // with, and the facts passed now are ignored.
    auto* window = owner->findChild<AboutWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new AboutWindow(facts, owner);
    window->show();
    // Raising and activating bring an open but buried window to the front.
    window->raise();
    window->activateWindow();
    return window;
}
