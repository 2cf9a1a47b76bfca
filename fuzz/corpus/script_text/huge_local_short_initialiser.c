/* A local struct of about two gigabytes is initialised with 7 and "ab" inside f, and main never
   calls f. */
struct big { int a; char name[2000000000]; };
int f(void) { struct big p = {7, "ab"}; return p.a; }
int main(void) { printf("compiled\n"); return 0; }
