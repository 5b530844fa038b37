#include "app/zandor_app.h"

int main(int argc, char** argv) {
    CZandorApp app(argc, argv);
    app.InitInstance();
    return 0;
}
