/* Recursion whose frames hold local arrays: 1,000 frames of 4,000 bytes
   and 200 of 40,000 stay well inside the script stack's bytes. */
int walk(int n) {
    char buf[4000];
    int i;
    for (i = 0; i < 4000; i += 1000)
        buf[i] = (char)(n + i);
    if (n == 0)
        return 0;
    return walk(n - 1) + buf[1000] % 7 + buf[3000] % 5;
}

int wide(int n) {
    int cells[10000];
    cells[0] = n;
    cells[9999] = n * 3;
    if (n == 0)
        return cells[9999];
    return wide(n - 1) + cells[0] - cells[9999] % 11;
}

int main(void) {
    printf("%d\n", walk(1000));
    printf("%d\n", wide(200));
    return walk(10) % 100;
}
