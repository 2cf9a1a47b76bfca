/* Points r at the char array n, then defines int n = 3; main writes n x. */
char n[8];
char *r = n;
int n = 3;
int main(void) {
    n x; x;
    return 0;
}
