/* The compiler's differential corpus: Narrow types: stores wrap, loads widen */
#define out printf
void program(void) {
    char c; unsigned char uc; short s; unsigned short us; int i;
    c = 100; c = c + 100; uc = 200; uc = uc + 100; s = 30000; s = s + 30000; us = 65535; us++;
    out("%d %d %d %d\n", c, uc, s, us);
    i = 0; for (c = 0; c < 100; c += 7) i += c;
    out("%d %d %d\n", i, (char)-1 == -1, sizeof(short) + sizeof(char));
}
int main(void) { program(); return 0; }
