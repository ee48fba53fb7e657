#include <cstdio>
int main() { std::puts("bramblequay"); return 0; }
