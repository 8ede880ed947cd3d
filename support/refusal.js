'use strict';
// The module's one error: what every refused command throws.
const MESSAGE = 'Controle inativo ou recusado pelo sistema operacional.';

function isModuleError(error) {
  return error instanceof Error && error.message === MESSAGE && !('code' in error);
}

module.exports = { MESSAGE, isModuleError };
