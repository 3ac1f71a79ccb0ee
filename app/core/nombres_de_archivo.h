#pragma once
// The names of the files the program suggests (a document to save or print, a request to keep).
// They are made of what people typed (a customer's name) or what the service sent (a file's name),
// and are written as they stand on any file system the user saves to.

#include <QString>

// The most a suggested file name may take, in UTF-8 bytes, with its extension (file systems allow 255).
inline constexpr qsizetype kMaxBytesNombreDeArchivo = 200;

// `nombre` as a name that can be written as it is:
//  - a path separator ("/", "\") becomes "-", so no name reaches another folder;
//  - a line break or a tab becomes a blank; other controls, format characters (the bidirectional
//    marks among them, which would show the name reversed), halves of a character and the
//    characters file systems refuse (< > : " | ? *) are dropped;
//  - no leading or trailing dots or blanks: neither a hidden file nor ".." is left;
//  - a device name of Windows ("con", "nul.txt") gets a "_" before it;
//  - at most kMaxBytesNombreDeArchivo bytes in UTF-8, cut between whole characters, ending in
//    ".<extension>" (lower case; an extension already at its end is not doubled);
//  - `siNoQueda` when nothing is left.
QString nombreDeArchivoSeguro(const QString &nombre, const QString &extension, const QString &siNoQueda);
