/*
 * Takes a percentage off an amount in integer arithmetic and bounds both results to what 64 bits
 * hold.
 */
#include "models/descuento.h"

#include <algorithm>
#include <limits>

ImporteConDescuento conDescuento(qint64 subtotal, qint64 porcentaje)
{
    // The product may pass 2^63: 128 bits hold it, and the division rounds it exactly.
    const __int128 producto = __int128(subtotal) * porcentaje;
    const __int128 magnitud = producto < 0 ? -producto : producto;
    // Rounds the magnitude, with the sign put back afterwards, so halves go away from zero: 1005
    // at 10 % is 10050, plus 50 is 10100, giving 101 and a total of 904.
    __int128 redondeo = (magnitud + 50) / 100;
    if (producto < 0)
        redondeo = -redondeo;
    const __int128 tope = std::numeric_limits<qint64>::max();
    ImporteConDescuento r;
    r.descuento = qint64(std::clamp<__int128>(redondeo, -tope, tope));
    const __int128 resto = __int128(subtotal) - r.descuento;
    // A percentage above 100 gives 0 and a negative one gives the subtotal. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires.
    r.total = qint64(std::clamp<__int128>(resto, 0, std::max<qint64>(subtotal, 0)));
    return r;
}
