#pragma once
// Where the service lives. The address is a setting: the environment variable QUELVARA_SERVICE_URL,
// else the build's default.

#include <QString>

// The service's origin (scheme and host, no trailing slash).
QString serviceAddress();
// The base of every REST path: the service address followed by "/gestion/api".
QString restBase();
