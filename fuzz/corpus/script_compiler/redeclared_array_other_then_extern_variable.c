/* Points r at the char array n, then declares extern int n; main calls n(1). */
char n[8];
char *r = n;
extern int n;
int main(void) {
    n(1);
    return 0;
}
