#pragma once
// Routes of the fake service described in JSON files, so that a data set grows by adding files.
// Each file holds an object:
//
//     {
//       "tokens": ["demo-token"],              // bearer tokens this service accepts (optional)
//       "routes": [
//         {
//           "method": "GET",                   // or "*"
//           "path": "/gestion/api/ventas/{id}", // as on the wire; {name} matches one segment
//           "status": 200,
//           "body": {"id": 1},                 // JSON written as it stands (optional)
//           "body_file": "archivos/x.pdf",     // or bytes from a file beside the routes' folder
//           "content_type": "application/pdf", // for body_file (default application/octet-stream)
//           "requires_token": true,            // 401 without "Authorization: Bearer <a listed token>"
//           "query": {"producto": "quelvara"}, // only when these query items have these values
//           "match_body": {"email": "x"},      // only when the JSON body has these values
//           "match_token": "demo-token",       // only for "Authorization: Bearer demo-token"
//           "delay_ms": 500
//         }
//       ]
//     }
//
// Files are read in name order; among routes that match a request, the first one read answers.

#include "fake_service.h"

#include <QString>
#include <QStringList>

// Adds the routes of every *.json file in `folder` to `service`. On a file that cannot be read or
// that breaks the format, adds nothing, writes the reason to `error` and gives false. The bearer
// tokens the files accept go to `acceptedTokens` when given.
bool loadRouteFiles(FakeService &service, const QString &folder, QString *error,
                    QStringList *acceptedTokens = nullptr);
