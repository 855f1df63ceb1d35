/*
 * Builds the 联网 form from the stored settings and checks it on OK. accept() applies the same
 * mqtturl rules to the URL and name that the settings loader uses. If both pass, the dialog closes
 * as accepted; otherwise it emits refused with one problem and stays open. The CA file button goes
 * through the injected chooser.
 */
#include "remote/network_dialog.h"

#include "remote/mqtt_url.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>

namespace {

const QString kTitle = QStringLiteral("联网");

QLineEdit* field(const char* name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

NetworkDialog::NetworkDialog(const MqttSettings& stored, bool overridden, ChooseFile chooseFile, QWidget* parent)
    : QDialog(parent)
    , m_chooseFile(std::move(chooseFile))
    , m_url(field("url", stored.url, this))
    , m_name(field("name", stored.name, this))
    , m_caFile(field("caFile", stored.caFile, this))
    , m_password(field("password", QString(), this))
    , m_control(new QCheckBox(QStringLiteral("允许远程控制泵"), this))
{
    setObjectName(QStringLiteral("networkDialog"));
    setWindowTitle(kTitle);
    // Window-modal: it blocks input to its parent window, not to the whole application.
    setWindowModality(Qt::WindowModal);
    m_url->setPlaceholderText(QStringLiteral("mqtt://用户名@主机:1883"));
    m_name->setPlaceholderText(mqtturl::defaultName(QSysInfo::machineHostName()));
    m_caFile->setPlaceholderText(QStringLiteral("系统的证书"));
    m_password->setEchoMode(QLineEdit::Password);
    // The field starts empty whatever the keyring holds, so leaving it untouched means the keyring
    // is left alone.
    m_password->setPlaceholderText(QStringLiteral("不变"));
    m_control->setObjectName(QStringLiteral("control"));
    m_control->setChecked(stored.control);

    auto* choose = new QPushButton(QStringLiteral("选择…"), this);
    choose->setObjectName(QStringLiteral("chooseCaFile"));
    connect(choose, &QPushButton::clicked, this, &NetworkDialog::chooseCaFile);
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(m_caFile, 1);
    caRow->addWidget(choose);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("代理服务器地址："), m_url);
    form->addRow(QStringLiteral("面板名称："), m_name);
    form->addRow(QStringLiteral("CA 证书："), caRow);
    form->addRow(QStringLiteral("密码："), m_password);
    form->addRow(m_control);
    if (overridden)
        form->addRow(new QLabel(QStringLiteral("本次运行的联网设置来自命令行；确定后改用这里的设置。"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &NetworkDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NetworkDialog::reject);
    form->addRow(buttons);
}

MqttSettings NetworkDialog::settings() const
{
    // The password is not part of MqttSettings and travels only through password().
    return {m_url->text().trimmed(), m_name->text().trimmed(), m_caFile->text().trimmed(), m_control->isChecked()};
}

QString NetworkDialog::password() const
{
    // Not trimmed, unlike the other fields, so leading or trailing spaces stay part of what is
    // kept.
    return m_password->text();
}

void NetworkDialog::accept()
{
    const MqttSettings chosen = settings();
    QString problem;
    if (!chosen.url.isEmpty()) {
        const auto url = mqtturl::parse(chosen.url);
        if (const auto* urlProblem = std::get_if<QString>(&url))
            problem = *urlProblem;
        else if (!password().isEmpty() && std::get<BrokerUrl>(url).user.isEmpty())
            problem = QStringLiteral("有密码时，地址中须写用户名：mqtt://用户名@主机");
    }
    // The name is checked only when the URL passed, so refused carries a single problem. An empty
    // name is allowed and falls back to the host default.
    if (problem.isEmpty() && !chosen.name.isEmpty())
        problem = mqtturl::nameProblem(chosen.name);
    if (!problem.isEmpty()) {
        emit refused(problem);
        return;
    }
    QDialog::accept();
}

void NetworkDialog::chooseCaFile()
{
    // A cancelled chooser returns nothing, and the field keeps its text.
    if (const std::optional<QString> path = m_chooseFile(QStringLiteral("CA 证书"), m_caFile->text(),
                                                         QStringLiteral("证书 (*.pem *.crt);;所有文件 (*)")))
        m_caFile->setText(*path);
}
