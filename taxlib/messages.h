/*
 * User texts shown by the library's checks and carried by its exceptions, kept as fixed
 * Windows-1252 bytes with each non-ASCII letter written as a hex escape, so the bytes do not
 * depend on the source file's encoding.
 */
#pragma once
// The library's user texts, in Windows-1252.

namespace talvira::messages {

// The three not-found texts are the what() of talvira::NotFound.
inline constexpr const char* kProdutoNaoEncontrado = "Produto n\xE3o Encontrado";
inline constexpr const char* kLojaNaoEncontrada = "Unidade Comercial (Loja) n\xE3o Encontrada";
inline constexpr const char* kClienteNaoEncontrado = "Cliente n\xE3o Encontrado";

inline constexpr const char* kUfLojaVazia = "UF da Unidade n\xE3o cadastrada !";
inline constexpr const char* kUfClienteVazia = "UF do Cliente n\xE3o cadastrada !";
inline constexpr const char* kTipoMovimentoNaoInformado =
    "N\xE3o Informou se a Movimenta\xE7\xE3o \xE9 Revenda ou Consumo pr\xF3prio !";
// Split after the escape because a following 'd' is a hex digit and would otherwise be read into
// it.
inline constexpr const char* kTipoPessoaNaoInformado =
    "N\xE3o Informou se o Cliente \xE9 pessoa F\xEDsica ou Jur\xED"
    "dica !";

inline constexpr const char* kPercInclusoIndefinido =
    "Percentual incluso de -100% no valor: o valor sem o percentual n\xE3o pode ser calculado";
inline constexpr const char* kIcmsInternoIndefinido =
    "Al\xEDquota interna de ICMS de 100% na UF do cliente: a substitui\xE7\xE3o tribut\xE1ria n\xE3o pode "
    "ser calculada";
inline constexpr const char* kResultadoIndefinido =
    "O c\xE1lculo da substitui\xE7\xE3o tribut\xE1ria n\xE3o resulta em um valor finito";

}  // namespace talvira::messages
