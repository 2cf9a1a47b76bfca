/* Points r at the char array n, then defines the struct tag n; main reads r->m. */
char n[8];
char *r = n;
struct n { double m; };
int main(void) {
    r->m;
    return 0;
}
