/*
 * Checks that installing Qt's own translation shows Qt's standard message box button, dialog
 * button box and file dialog accept label in Chinese. installQtTranslation must succeed first, or
 * the test fails with a hint about the translation package. The file dialog is made non-native so
 * that its label comes from Qt and not from the desktop.
 */
#include "platform/qt_translation.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// Qt's own buttons and dialogs speak Chinese beside the panel's texts.
class QtTranslationTest : public QObject {
    Q_OBJECT

private slots:
    void standardButtonsAndDialogsReadChinese();
};

void QtTranslationTest::standardButtonsAndDialogsReadChinese()
{
    QVERIFY2(installQtTranslation(*QCoreApplication::instance()),
             "qtbase_zh_CN is missing: scripts/install-deps installs qt6-translations-l10n");
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("通信错误"), QStringLiteral("串口未打开，命令未发送"),
                    QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    QVERIFY2(chooser.labelText(QFileDialog::Accept).contains(QStringLiteral("保存")),
             qPrintable(chooser.labelText(QFileDialog::Accept)));
}

QTEST_MAIN(QtTranslationTest)
#include "test_qt_translation.moc"
