// Standard Spanish descriptions of the runtime's error codes.
#include "host/status.h"

namespace xelt {

// Maps an error code to its fixed Spanish text through a single switch. The views refer to string
// literals, so they stay valid for the whole run and callers need not copy or free them. The
// switch has no default label, which lets compilers that check enum switches warn when an
// enumerator has no case.
std::string_view Descripcion(ErrorCode code) {
    switch (code) {
    case ErrorCode::Ninguno: return "";
    case ErrorCode::LlamadaNoValida: return "Llamada a procedimiento o argumento no válidos";
    case ErrorCode::Desbordamiento: return "Desbordamiento";
    case ErrorCode::MemoriaInsuficiente: return "Memoria insuficiente";
    case ErrorCode::FueraDeIntervalo: return "Subíndice fuera del intervalo";
    case ErrorCode::DivisionPorCero: return "División por cero";
    case ErrorCode::TiposNoCoinciden: return "No coinciden los tipos";
    case ErrorCode::ErrorDeArchivo: return "Error de acceso a la ruta o al archivo";
    case ErrorCode::ObjetoNoEstablecido: return "Variable de objeto o bloque With no establecido";
    case ErrorCode::ValorDePropiedadNoValido: return "Valor de propiedad no válido";
    case ErrorCode::ArgumentoNoOpcional: return "El argumento no es opcional";
    case ErrorCode::NumeroDeArgumentos: return "Número de argumentos incorrecto o asignación de propiedad no válida";
    case ErrorCode::SeRequiereUnObjeto: return "Se requiere un objeto";
    case ErrorCode::MiembroDesconocido: return "El objeto no acepta esta propiedad o método";
    case ErrorCode::ClaveRepetida: return "Esta clave ya está asociada con un elemento de esta colección";
    case ErrorCode::ErrorDelHost: return "Error del host";
    }
    // Reached when the value matches no case, as an integer cast to ErrorCode may, so every call
    // returns a valid view.
    return "Error definido por la aplicación o el objeto";
}

}  // namespace xelt
