#include "module.h"

using korvel::RegisterInput;

NODE_API_MODULE(korvel_input, RegisterInput)
