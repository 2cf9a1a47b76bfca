/* Addresses are cast to int, long and unsigned and back to pointers, and values are written
   through them and through integers that never came from an address. */
int g;
int main(void) {
    int x = 5; int n; int *p; char *c; long l; unsigned u;
    n = (int)&x; p = (int*)n; *p = 7;
    *(int*)(int)&x = 9;
    l = (long)&g; p = (int*)l; *p = 3;
    u = (unsigned)&x; c = (char*)u; c[3] = 1; c[4] = 1;
    p = (int*)1234; p[0] = 1; p[1] = 2;
    p = (int*)-16; n = *p;
    p = n; n = p[0];
    return x + g;
}
