#pragma once
// The shop of the stand-in, kept in memory for the run: what a person writes (sales, voids, credit
// notes, customers and their payments, suppliers, articles, purchases, delivery notes, quotes and
// their conversions, the cash register, stock adjustments, bulk prices, employees' permissions)
// shows in the lists, details, balances, stock and register history read after it. It starts from
// the demo data of the route files and forgets everything when the program ends; it is a fake for
// trying the program, not the service.
//
// The rules it keeps are the few the program shows: a sale (also one converted from a delivery
// note or a quote) is numbered and priced from its lines, takes its goods out of stock (a
// delivery note already did, at its creation), goes into the open register of the device that
// sent it and, on account, into the customer's balance; a void or a credit note gives back what is
// left of it; a purchase brings goods in (and its cost, when asked) and, on account, owes the
// supplier; payments lower balances. The register the demo answers for every device stays open
// until the first new device that asks for its register takes it as its own.
//
// A write that names its record (a client-made "id") and comes again is answered with its first
// answer and kept once; the fake service already does the same for a repeated Idempotency-Key.

#include <QString>

class FakeService;

// Reads the starting point from the route files in `carpetaRutas` (the folder loadRouteFiles reads)
// and installs the shop's routes on `servicio`, over the routes it already has: load the files
// first. Gives false with the reason in `error` when the files cannot be read.
bool instalarTiendaEnMemoria(FakeService &servicio, const QString &carpetaRutas, QString *error = nullptr);
