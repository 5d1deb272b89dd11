#include "client/client2.h"
#include "python/python.h"

int main() {
  halvo::client::Client2Listener listener(halvo::client::Client2::Instance());
  listener.InitClient();
  listener.StartGame();
  halvo::python::Python::Instance()->FreezeScripts();
  return 0;  // Whatever happened: the log tells.
}
