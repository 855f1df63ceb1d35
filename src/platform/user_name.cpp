/*
 * Takes the login and the GECOS full name from the password entry of the real user ID, falls back
 * to USER, then USERNAME, for the login, and adds the full name only when it is non-empty and
 * differs from the login.
 */
#include "platform/user_name.h"

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

QString userName()
{
    QString login;
    QString fullName;
#ifdef Q_OS_UNIX
    if (const passwd* entry = getpwuid(getuid())) {
        login = QString::fromLocal8Bit(entry->pw_name);
        // The GECOS field: the full name, then office and telephones after commas.
        if (entry->pw_gecos)
            fullName = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
    }
#endif
    if (login.isEmpty())
        login = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return fullName.isEmpty() || fullName == login ? login : QStringLiteral("%1（%2）").arg(login, fullName);
}
