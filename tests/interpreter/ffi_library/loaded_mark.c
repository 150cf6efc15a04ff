/* A library that leaves a mark when it is loaded: its constructor creates the file that
   KESTRUM_FFI_MARK names. */

#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void mark(void) {
  const char* path = getenv("KESTRUM_FFI_MARK");
  FILE* file = path != NULL ? fopen(path, "w") : NULL;
  if (file != NULL) fclose(file);
}
