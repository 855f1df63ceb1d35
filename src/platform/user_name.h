#pragma once

#include <QString>

// Who is logged in, as a journal names the operator: "login（full name）", or the login alone
// where the system keeps no full name.
QString userName();
