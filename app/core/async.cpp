/*
 * Logs a failed task, then passes its error to the reporter if there is one.
 */
#include "core/async.h"

#include <stdexcept>

namespace detail {

void reportFailure(const char *what, const QPointer<QObject> &context, bool hadContext,
                   const ErrorReporter &onError, const std::exception *error)
{
    qCWarning(lcApp) << "Tarea fallida:" << what;
    // hadContext tells a launch without a context, which still reports, from one whose context has
    // since been destroyed.
    if (!onError || (hadContext && !context))
        return;
    try {
        if (error) {
            onError(*error);
        } else {
            // The reporter takes a std::exception, so an unknown failure is wrapped in one.
            const std::runtime_error unknown(what);
            onError(unknown);
        }
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "El informe de un error falló:" << e.what();
    } catch (...) {
        qCWarning(lcApp) << "El informe de un error falló";
    }
}

} // namespace detail
