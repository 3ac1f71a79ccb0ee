#pragma once
// The settings of the run. Each is read from the environment first, then from the program's
// settings file (QSettings), then the build's default.

#include <QString>

namespace settings {

// The service address: an origin such as "https://app.quelvara.com.ar", without a trailing slash.
// QUELVARA_SERVICE_URL, then "servicio/direccion". Only https is taken, or plain http to this
// machine's loopback address (the stand-in service); anything else is skipped with a warning.
QString serviceAddress();

// The base of every REST path: the service address followed by "/gestion/api".
QString restBase();

// The realtime application key (23 lower-case letters and digits).
// QUELVARA_REALTIME_KEY, then "servicio/clave_tiempo_real".
QString realtimeKey();

// The WhatsApp click-to-chat origin, without a trailing slash ("https://wa.me").
// QUELVARA_WHATSAPP_URL, then "whatsapp/direccion"; only an https origin is taken.
QString whatsappAddress();

// Tells whether `address` can serve as service address (see serviceAddress()).
bool isAcceptableServiceAddress(const QString &address);

} // namespace settings
