#pragma once

class QCoreApplication;

// Qt's own texts in Chinese, as the rest of the window is: the standard buttons (确定, 取消) and
// the file and print dialogs, from qtbase_zh_CN in Qt's translations folder. False when that is
// not installed (qt6-translations-l10n on Debian); Qt's texts then stay English.
bool installQtTranslation(QCoreApplication& app);
