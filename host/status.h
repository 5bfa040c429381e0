// The status every member of the library returns: success, or an error with
// a code and its Spanish description.
//
// One mechanism carries failures everywhere: each fallible operation returns
// a Status, results travel through out-parameters, and XG_TRY returns the
// first failure to the caller unchanged. Nothing catches, logs or swallows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "export.h"

namespace xelt {

// Error numbers as the host runtime numbers them; hosts compare against these.
enum class ErrorCode : std::int32_t {
    Ninguno = 0,
    LlamadaNoValida = 5,       // "Llamada a procedimiento o argumento no válidos"
    Desbordamiento = 6,        // overflow, and invalid floating-point operations
    MemoriaInsuficiente = 7,
    FueraDeIntervalo = 9,      // subscript out of range
    DivisionPorCero = 11,
    TiposNoCoinciden = 13,     // a value that does not convert
    ErrorDeArchivo = 75,       // a file that cannot be read or written
    ObjetoNoEstablecido = 91,  // an object reference that is still none
    ValorDePropiedadNoValido = 380,
    ArgumentoNoOpcional = 449,
    NumeroDeArgumentos = 450,
    SeRequiereUnObjeto = 424,
    MiembroDesconocido = 438,  // the object has no such property or method
    ClaveRepetida = 457,       // a collection key already in use
    ErrorDelHost = 1000,       // any other failure reported by a host operation
};

// The description the runtime gives to each code.
XELT_CORE_API std::string_view Descripcion(ErrorCode code);

class [[nodiscard]] XELT_CORE_API Status {
public:
    Status() = default;  // success

    // An error with the standard description of its code.
    explicit Status(ErrorCode code) : code_(code) {}
    // An error with a description of its own, e.g. one that names a file.
    Status(ErrorCode code, std::string description)
        : code_(code), description_(std::move(description)) {}

    bool ok() const { return code_ == ErrorCode::Ninguno; }
    explicit operator bool() const { return ok(); }
    ErrorCode code() const { return code_; }
    std::int32_t number() const { return static_cast<std::int32_t>(code_); }
    // The own description when one was given, else the code's standard one;
    // empty for success.
    std::string_view description() const {
        return description_.empty() ? Descripcion(code_) : std::string_view(description_);
    }

    friend bool operator==(const Status& a, const Status& b) {
        return a.code_ == b.code_ && a.description() == b.description();
    }

private:
    ErrorCode code_ = ErrorCode::Ninguno;
    std::string description_;
};

}  // namespace xelt

// Runs a fallible step and returns its failure to the caller unchanged.
#define XG_TRY(expr)                                   \
    do {                                               \
        if (::xelt::Status xg_status_ = (expr); !xg_status_.ok()) \
            return xg_status_;                         \
    } while (false)
