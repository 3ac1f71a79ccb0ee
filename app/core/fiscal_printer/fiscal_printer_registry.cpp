/*
 * Holds the fixed table of fiscal devices and turns a device key into its label and its driver.
 * The driver lookup goes through the label lookup, which scans the table. Whatever the key, the
 * result is the same placeholder driver, which carries only the name to put in its error.
 */
#include "core/fiscal_printer/fiscal_printer_registry.h"

namespace {

// The driver of a device that is not supported yet: printing always fails, naming the device.
class SinImplementar final : public FiscalPrinterDriver
{
public:
    explicit SinImplementar(QString label) : label_(std::move(label)) { }

    QCoro::Task<> imprimirTicket(QString, FiscalPrinterConfig) override
    {
        // The co_return below is never reached, but it makes this function a coroutine: the
        // exception is kept in the task and rethrown to whoever awaits it, not thrown at the call
        // itself.
        throw FiscalPrinterNoImplementadoException(label_);
        co_return;
    }

private:
    QString label_;
};

} // namespace

const QList<MarcaImpresoraFiscal> &marcasImpresoraFiscal()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QList<MarcaImpresoraFiscal> marcas {
            {QStringLiteral("crams_gx_9000"), QStringLiteral("Crams GX-9000 (impresora)")},
            {QStringLiteral("epson_tm_t900fa"), QStringLiteral("Epson TM-T900FA (impresora)")},
            {QStringLiteral("hasar_p_has_5100_far"), QStringLiteral("Hasar P-HAS-5100-FAR (impresora)")},
            {QStringLiteral("hasar_smh_pt_1000f"), QStringLiteral("Hasar SMH/PT-1000F (impresora)")},
            {QStringLiteral("hasar_smh_pt_250f"), QStringLiteral("Hasar SMH/PT-250F (impresora)")},
            {QStringLiteral("moretti_genesis"), QStringLiteral("Moretti Génesis (impresora)")},
            {QStringLiteral("sam4s_ellix_40f"), QStringLiteral("Sam4s Ellix 40F (impresora)")},
            {QStringLiteral("hasar_p_has_6100_far"),
             QStringLiteral("Hasar P-HAS-6100-FAR (caja registradora)")},
            {QStringLiteral("kretz_lega_100_tea"), QStringLiteral("Kretz Lega 100 TEA (caja registradora)")},
            {QStringLiteral("kretz_num_100_tea"), QStringLiteral("Kretz Num 100 TEA (caja registradora)")},
            {QStringLiteral("moretti_cr_kinder"), QStringLiteral("Moretti CR Kinder (caja registradora)")},
            {QStringLiteral("sam4s_nr_330f"), QStringLiteral("Sam4s NR-330F (caja registradora)")},
            {QStringLiteral("hasar"), QStringLiteral("Hasar (otro modelo)")},
            {QStringLiteral("epson"), QStringLiteral("Epson (otro modelo)")},
            {QStringLiteral("custom"), QStringLiteral("Custom")},
            {QStringLiteral("otra"), QStringLiteral("Otra marca o modelo")},
    };
    return marcas;
}

std::optional<QString> etiquetaImpresoraFiscal(const QString &key)
{
    for (const auto &m : marcasImpresoraFiscal()) {
        // Exact, case-sensitive match: "Epson" does not find "epson".
        if (m.key == key)
            return m.label;
    }
    return std::nullopt;
}

std::unique_ptr<FiscalPrinterDriver> driverParaMarca(const QString &key)
{
    // Never null and never fails on an unknown key: "hasar" is named "Hasar (otro modelo)", while
    // "xyz" is named "xyz".
    return std::make_unique<SinImplementar>(etiquetaImpresoraFiscal(key).value_or(key));
}
